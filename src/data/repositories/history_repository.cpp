/*
 * Reads and reports reading history over two routes. The page of books goes through
 * ProxyInterfaceService, which can answer from its store, while the last chapters and the reports
 * use HttpUtil directly and have no stored answer to fall back on.
 */
#include "data/repositories/history_repository.h"

#include "data/entities/wire/json_writer.h"
#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/service/api/proxy_interface_service.h"

namespace {
const QString kHistory = QStringLiteral("portal/history");
const QString kHistoryBookChapter = QStringLiteral("portal/historyBookChapter");
const QString kDoHistory = QStringLiteral("portal/doHistory");
}  // namespace

QCoro::Task<ClassPageResponse> HistoryRepository::history(HistoryRequest request) {
  const ResponseInfo info = co_await ProxyInterfaceService::online(kHistory, request.toJson(), QStringLiteral("post"));
  co_return answer::record<ClassPageResponse>(info, kHistory);
}

QCoro::Task<HistoryBookChapterResponse> HistoryRepository::historyBookChapter() {
  const ResponseInfo info = co_await HttpUtil::instance().post(kHistoryBookChapter);
  co_return answer::record<HistoryBookChapterResponse>(info, kHistoryBookChapter);
}

// The envelope is not read: completion means that an answer came, not that the server accepted the
// chapter.
QCoro::Task<> HistoryRepository::doHistory(QString bookId, QString chapterId) {
  co_await HttpUtil::instance().get(kDoHistory,
                                    wire::Writer().text("bookId", bookId).text("chapterId", chapterId).take());
}
