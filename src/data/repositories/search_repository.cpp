/*
 * Serves the search box directly from the network, with nothing cached. Suggestions are read as
 * plain texts, while results and hot words are read as records.
 */
#include "data/repositories/search_repository.h"

#include "data/entities/wire/json_writer.h"
#include "data/net/http_util.h"
#include "data/repositories/answer.h"

namespace {
const QString kSuggestion = QStringLiteral("portal/suggestion");
const QString kSearchNew = QStringLiteral("portal/searchNew");
const QString kHotWords = QStringLiteral("portal/hotWords");
}  // namespace

// The key word travels as given, as the only parameter of a GET.
QCoro::Task<QStringList> SearchRepository::suggestion(QString keyWord) {
  const ResponseInfo info =
      co_await HttpUtil::instance().get(kSuggestion, wire::Writer().text("keyWord", keyWord).take());
  co_return answer::texts(info, kSuggestion);
}

// Unlike the other two calls this one is a POST and passes the transport tips options. The request
// is sent on unchanged, so its key word must already be in its final form.
QCoro::Task<ClassPageResponse> SearchRepository::search(SearchRequest request) {
  const ResponseInfo info =
      co_await HttpUtil::instance().post(kSearchNew, request.toJson(), std::nullopt, answer::transportTips());
  co_return answer::record<ClassPageResponse>(info, kSearchNew);
}

QCoro::Task<HotWordResponse> SearchRepository::hotWords() {
  const ResponseInfo info = co_await HttpUtil::instance().get(kHotWords);
  co_return answer::record<HotWordResponse>(info, kHotWords, answer::Data::objectRequired);
}
