/*
 * Sends the class page and label requests and decodes each answer into its record. classPage()
 * goes through offline() with a lifetime for the answer, whereas allLabel() goes through online()
 * with the transport tips.
 */
#include "data/repositories/classify_repository.h"

#include "data/repositories/answer.h"
#include "data/service/api/proxy_interface_service.h"

namespace {
const QString kClassPage = QStringLiteral("portal/classPage");
const QString kAllLabel = QStringLiteral("portal/allLabel");
const QString kClassifyMethod = QStringLiteral("GET");
}  // namespace

QCoro::Task<ClassPageResponse> ClassifyRepository::classPage(ClassPageRequest request) {
  const ResponseInfo info = co_await ProxyInterfaceService::offline(kClassPage, request.toJson(), kClassifyMethod,
                                                                    ProxyInterfaceService::kClassPageLifetimeMs);
  // The default rule applies, so null data is not refused up front but handed to fromJson().
  co_return answer::record<ClassPageResponse>(info, kClassPage);
}

QCoro::Task<AllLableResponse> ClassifyRepository::allLabel(AllLableRequest request) {
  const ResponseInfo info =
      co_await ProxyInterfaceService::online(kAllLabel, request.toJson(), kClassifyMethod, answer::transportTips());
  co_return answer::record<AllLableResponse>(info, kAllLabel);
}
