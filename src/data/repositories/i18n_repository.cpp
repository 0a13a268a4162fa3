/*
 * Fetches the language list and the text tables as lists of the same LanguageResponse record. Both
 * calls go directly to HttpUtil with the transport tips options, and neither result is stored
 * here.
 */
#include "data/repositories/i18n_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"

namespace {
const QString kLoadLanguageType = QStringLiteral("portal/loadLanguageType");
const QString kLoadLanguageInfo = QStringLiteral("portal/loadLanguageInfo");
}  // namespace

QCoro::Task<QList<LanguageResponse>> i18nRepository::loadLanguageType() {
  const ResponseInfo info =
      co_await HttpUtil::instance().get(kLoadLanguageType, {}, std::nullopt, answer::transportTips());
  co_return answer::records<LanguageResponse>(info, kLoadLanguageType);
}

QCoro::Task<QList<LanguageResponse>> i18nRepository::loadLanguageInfo(LanguageRequest request) {
  const ResponseInfo info =
      co_await HttpUtil::instance().get(kLoadLanguageInfo, request.toJson(), std::nullopt, answer::transportTips());
  co_return answer::records<LanguageResponse>(info, kLoadLanguageInfo);
}
