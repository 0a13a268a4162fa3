/*
 * Gets a book's detail from the service, or rebuilds it from the local tables, and hands it out as
 * a typed envelope, a stream or a bare record. For service details, markedDetail() decodes the
 * data and then asks the chapter table which downloads are done, to set the chapters' flags. The
 * local path fills the same record from the book row and its chapter rows. The selects take a
 * partly filled row as the description of what to find.
 */
#include "data/repositories/book_repository.h"

#include "data/entities/wire/json_writer.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/api/proxy_interface_service.h"
#include "data/service/database/database_service.h"

namespace {
const QString kBookDetail = QStringLiteral("portal/bookDetail");
const QString kFindChapterListCarrySize = QStringLiteral("portal/findChapterListCarrySize");
const QString kBookMethod = QStringLiteral("get");

wire::Json bookParameter(const QString& bookId) { return wire::Writer().text("bookId", bookId).take(); }

// Marks the chapters on disk; a book with none keeps its flags unset.
void markDownloaded(BookDetailResponse& detail, const QSet<QString>& onDisk) {
  if (onDisk.isEmpty()) return;
  // Once one chapter is on disk, each chapter in the list gets a definite flag: with only id 7 on
  // disk, chapter 7 becomes true, while chapter 8, or one without an id, becomes false.
  for (ChapterInfo& chapter : detail.chapterInfos)
    chapter.downloaded = chapter.chapterId && onDisk.contains(*chapter.chapterId);
}

// The arguments are taken by value so that they live in the coroutine's frame across the wait.
// Decoding comes first, so refused data throws before the database is asked.
QCoro::Task<BookDetailResponse> markedDetail(ResponseInfo info, QString bookId) {
  BookDetailResponse detail = answer::record<BookDetailResponse>(info, kBookDetail);
  const QSet<QString> onDisk = co_await BookRepository::findDownloadChapterId(std::move(bookId));
  markDownloaded(detail, onDisk);
  co_return detail;
}
}  // namespace

QCoro::Task<BookDetail> BookRepository::remoteBookDetailFuture(QString bookId) {
  const ResponseInfo info =
      co_await ProxyInterfaceService::online(kBookDetail, bookParameter(bookId), kBookMethod, answer::transportTips());
  // info is copied into the call, because its code and message are still needed for the envelope
  // below.
  BookDetailResponse detail = co_await markedDetail(info, std::move(bookId));
  co_return answer::typed(info, std::move(detail));
}

QCoro::AsyncGenerator<BookDetailResponse> BookRepository::bookDetailStream(QString bookId) {
  QCoro::AsyncGenerator<ResponseInfo> answers =
      ProxyInterfaceService::streamOffline(kBookDetail, bookParameter(bookId), kBookMethod, answer::transportTips());
  for (auto it = co_await answers.begin(); it != answers.end(); co_await ++it) {
    ResponseInfo info = *it;
    // bookId is copied, not moved, since the loop may come round again with another answer.
    BookDetailResponse detail = co_await markedDetail(std::move(info), bookId);
    // An answer that does not name the book (a refusal's empty data, a book of nulls)
    // holds nothing to show of it.
    if (detail.bookId.value_or(QString()).isEmpty()) answer::refuse(kBookDetail, QStringLiteral("data: no bookId"));
    // The loop goes on to the next answer only when the consumer advances the stream. A throw in
    // the loop ends the stream, so a later answer would not be read.
    co_yield std::move(detail);
  }
}

QCoro::Task<BookDetail> BookRepository::localBookDetailFuture(QString bookId) {
  LocalBook which{.bookId = bookId};
  const std::optional<LocalBook> book = co_await DatabaseService::selectOne(std::move(which));
  // A missing book is reported through the code, not thrown: isSuccess() is false and the data
  // stays as default-made.
  if (!book) co_return BookDetail{.code = 500};
  BookDetailResponse detail = book->convert2BookDetailResponse();
  // This filter sets only the book id, whereas findDownloadChapterId() also sets the status to
  // done.
  LocalChatper itsChapters{.bookId = bookId};
  const std::vector<LocalChatper> chapters = co_await DatabaseService::selectList(std::move(itsChapters));
  for (const LocalChatper& chapter : chapters) detail.chapterInfos << chapter.convert2Remote();
  co_return BookDetail{.code = 200, .data = std::move(detail)};
}

QCoro::Task<QSet<QString>> BookRepository::findDownloadChapterId(QString bookId) {
  LocalChatper onDisk{.bookId = std::move(bookId), .status = DownloadStatus::done};
  QStringList columns;  // named: GCC 12 cannot copy a braced list into a coroutine frame
  // Only the id is read from the rows below, so no other column is asked for.
  columns << QStringLiteral("chapter_id");
  const std::vector<LocalChatper> rows = co_await DatabaseService::selectList(std::move(onDisk), std::move(columns));
  QSet<QString> ids;
  for (const LocalChatper& row : rows)
    if (row.chapterId) ids.insert(*row.chapterId);
  co_return ids;
}

// Unlike the detail calls, this one does not look at the local tables, so the chapters' downloaded
// flags stay as decoded.
QCoro::Task<BookDetailResponse> BookRepository::findChapterListCarrySize(QString bookId) {
  const ResponseInfo info = co_await ProxyInterfaceService::online(kFindChapterListCarrySize, bookParameter(bookId),
                                                                   kBookMethod, answer::transportTips());
  co_return answer::record<BookDetailResponse>(info, kFindChapterListCarrySize);
}
