/*
 * Turns the download center's progress stream into database writes and marks on the shared book,
 * and decides which stored chapters enter the queue. start() connects the writer, then launches
 * two recoveries in the background: chapters left with a resumable status, and chapters still
 * awaiting a payment. What these queue goes to the center as one task per book. Rows travel as
 * shared pointers, so a status set here is seen by everyone else who holds the same row. Deletions
 * go through the center first and clear the book's marks afterwards.
 */
#include "pages/download/download_ctrl.h"

#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "data/modle/local_book.h"
#include "data/repositories/book_repository.h"
#include "data/service/database/database_service.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <QSet>

#include <map>

namespace {
// The download mark of the book's shared state, which the details page and the readers read.
// An empty chapter id marks every chapter.
void markDownloaded(const QString& bookId, const QString& chapterId, bool downloaded) {
  // A book without a shared state has no marks to change, so the call then does nothing.
  const std::shared_ptr<BookInfoState> state = BookInfoCache::find(bookId);
  if (!state) return;
  for (int i = 0; i < state->book().chapterInfos.size(); ++i) {
    if (!chapterId.isEmpty() && state->book().chapterInfos[i].chapterId != chapterId) continue;
    state->updateChapter(i, [downloaded](ChapterInfo& chapter) { chapter.downloaded = downloaded; });
  }
}
}  // namespace

DownloadCtrl::DownloadCtrl() : center_(std::make_unique<DownloadCenter>()) {}

DownloadCtrl::~DownloadCtrl() = default;

DownloadCtrl& DownloadCtrl::getInstance() { return platform::Services::findOrMake<DownloadCtrl>(); }

QCoro::Task<> DownloadCtrl::start() {
  // A second start() must not connect again, or every progress value would be handled twice. The
  // connection comes before the recoveries so that their first progress already reaches updateDb.
  if (!listening_) {
    listening_ = true;
    QObject::connect(center_->stream(), &ProgressStream::progress, center_.get(),
                     [this](const ResourceProgress& progress) { updateDb(progress); });
  }
  detached(processTask(), QStringLiteral("resume of downloads"));
  detached(settleAwaitingPayments(), QStringLiteral("downloads awaiting their payment"));
  co_return;
}

QCoro::Task<> DownloadCtrl::commitTask(DownloadTask task) {
  co_await getInstance().center().commitTask(std::move(task));
}

QCoro::Task<> DownloadCtrl::processTask() {
  std::vector<DbValue> statuses;
  for (DownloadStatus status : kResumedAtStart) statuses.emplace_back(wireValue(status));
  const std::vector<LocalChatper> rows =
      co_await DatabaseService::selectIn(LocalChatper(), std::move(statuses), QStringLiteral("status"));
  // Keeps the books in the order the query returned their rows; walking the map would resume them
  // in order of id instead.
  QStringList books;
  std::map<QString, QList<std::shared_ptr<LocalChatper>>> byBook;
  for (const LocalChatper& row : rows) {
    const QString bookId = row.bookId.value_or(QString());
    if (!byBook.count(bookId)) books << bookId;
    byBook[bookId] << std::make_shared<LocalChatper>(row);
  }
  for (const QString& bookId : books) {
    QStringList columns;
    columns << QStringLiteral("remote");
    LocalBook which{.bookId = bookId};
    const std::optional<LocalBook> book = co_await DatabaseService::selectOne(std::move(which), columns);
    // Chapters whose book has no local_book row, or one whose remote is not 1, are not queued and
    // keep their status.
    if (!book || book->remote != 1) continue;
    logger().info(QStringLiteral("下载未完成的章节bookId ") + bookId);
    detached(center_->commitTask(DownloadTask{bookId, byBook[bookId]}), QStringLiteral("download"));
  }
}

QCoro::Task<int> DownloadCtrl::settlePurchase(PurchaseDownload reserved, PurchaseSettlement how) {
  // The chapter ids the server still locks; none asked when every row goes one way.
  std::optional<QSet<QString>> locked;
  if (how == PurchaseSettlement::byServerLocks) {
    BookDetailResponse book;
    if (const std::shared_ptr<BookInfoState> state = BookInfoCache::find(reserved.bookId)) {
      book = state->book();
    } else {
      // Asked only when no shared state exists. A failed answer returns before any row is touched,
      // so a later start finds the rows unchanged.
      const BookDetail answer = co_await BookRepository::remoteBookDetailFuture(reserved.bookId);
      if (!answer.isSuccess()) co_return 0;  // the rows wait for a later start
      book = answer.data;
    }
    locked.emplace();
    for (const ChapterInfo& chapter : book.chapterInfos)
      if (isLocked(chapter.lockIconStatus)) locked->insert(chapter.chapterId.value_or(QString()));
    // A chapter the book no longer lists is given back too.
    QSet<QString> listed;
    // Example: chapters 1, 2 and 3 are reserved, and the book lists 1 as open and 2 as locked.
    // `locked` then holds 2 and, being unlisted, 3, so only chapter 1 is queued.
    for (const ChapterInfo& chapter : book.chapterInfos) listed.insert(chapter.chapterId.value_or(QString()));
    for (const auto& row : reserved.rows)
      if (!listed.contains(row->chapterId.value_or(QString()))) locked->insert(row->chapterId.value_or(QString()));
  }
  QList<std::shared_ptr<LocalChatper>> queued;
  for (int i = 0; i < reserved.rows.size(); ++i) {
    const std::shared_ptr<LocalChatper> row = reserved.rows[i];
    // `locked` has a value only for byServerLocks; the order of the && keeps it from being read in
    // the other two cases.
    const bool queue = how == PurchaseSettlement::queue || (how == PurchaseSettlement::byServerLocks &&
                                                            !locked->contains(row->chapterId.value_or(QString())));
    LocalChatper where{.chapterId = row->chapterId, .bookId = row->bookId};
    if (queue) {
      // The shared row and its database copy both change, since the page's entry reads the first
      // and a resume after a restart reads the second.
      row->status = DownloadStatus::waiting;
      LocalChatper values{.status = DownloadStatus::waiting};
      co_await DatabaseService::update(std::move(where), std::move(values));
      queued << row;
      continue;
    }
    // value(i) gives none when `before` is shorter than `rows`, and such a row is treated as new
    // and deleted.
    const std::optional<LocalChatper> before = reserved.before.value(i);
    if (before) {
      LocalChatper values = *before;
      // The id is left out of the written values; the row is found by its chapter and book ids.
      values.id.reset();
      co_await DatabaseService::update(std::move(where), std::move(values));
      *row = *before;
    } else {
      co_await DatabaseService::remove(std::move(where));
      row->status = DownloadStatus::cancelled;  // for the page's entry: nothing to resume, may be chosen again
    }
  }
  // The book's row goes only if the purchase added it, nothing was queued and no other chapter row
  // of the book is left.
  if (queued.isEmpty() && reserved.bookAdded) {
    LocalChatper ofBook{.bookId = reserved.bookId};
    const qint64 left = co_await DatabaseService::count(std::move(ofBook));
    if (left == 0) {
      LocalBook where{.bookId = reserved.bookId};
      co_await DatabaseService::remove(std::move(where));
    }
  }
  // Committed after the loop, when every queued row is already stored as waiting.
  if (!queued.isEmpty())
    detached(center_->commitTask(DownloadTask{reserved.bookId, queued}), QStringLiteral("download"));
  co_return int(queued.size());
}

QCoro::Task<> DownloadCtrl::settleAwaitingPayments() {
  LocalChatper awaiting{.status = DownloadStatus::awaitingPayment};
  const std::vector<LocalChatper> rows = co_await DatabaseService::selectList(std::move(awaiting));
  if (rows.empty() || !UserService::hasToken()) co_return;
  std::map<QString, PurchaseDownload> byBook;
  for (const LocalChatper& row : rows) {
    PurchaseDownload& reserved = byBook[row.bookId.value_or(QString())];
    reserved.bookId = row.bookId.value_or(QString());
    reserved.rows << std::make_shared<LocalChatper>(row);
    // What the row was before the earlier run is not stored, so a chapter that is still locked has
    // its row deleted rather than restored.
    reserved.before << std::nullopt;
    reserved.bookAdded = true;  // a book left with no chapter goes with its rows
  }
  for (auto& [bookId, reserved] : byBook) {
    // Caught per book, so that one failure does not keep the remaining books from being settled.
    try {
      co_await settlePurchase(std::move(reserved), PurchaseSettlement::byServerLocks);
    } catch (const std::exception& error) {
      logger().info(QStringLiteral("the downloads awaiting a payment of %1 wait: %2")
                        .arg(bookId, QString::fromUtf8(error.what())));
    }
  }
}

void DownloadCtrl::updateDb(const ResourceProgress& progress) {
  const LocalChatper& chapter = progress.chapter;
  // Progress that still arrives for a cancelled chapter must write nothing, neither its row nor
  // its files.
  if (chapter.cancelled) return;
  if (chapter.status == DownloadStatus::done && chapter.bookId) {
    // At once, and offline too, before the book's details come again.
    markDownloaded(*chapter.bookId, chapter.chapterId.value_or(QString()), true);
    if (auto* details = platform::Services::tryFind<DetailsService>()) {
      // The service and id are parameters, not captures: a coroutine keeps its parameters across a
      // suspension, while captures would die with the lambda.
      auto refresh = [](DetailsService* service, QString bookId) -> QCoro::Task<> {
        co_await service->refreshBook(std::move(bookId));
      };
      detached(refresh(details, *chapter.bookId), QStringLiteral("book refresh"));
    }
  }
  LocalChatper values = chapter;
  values.id.reset();
  // Only a row that still exists is updated: a deleted chapter never comes back.
  detached(discardResult(DatabaseService::update(LocalChatper{.chapterId = chapter.chapterId, .bookId = chapter.bookId},
                                                 std::move(values))),
           QStringLiteral("download progress"));
  if (!progress.rows.empty()) detached(DatabaseService::insertBatch(progress.rows), QStringLiteral("download files"));
}

QCoro::Task<> DownloadCtrl::deleteChapter(QString bookId, QString chapterId) {
  // The mark is cleared only once the center has finished; if it throws, the mark stays.
  co_await center_->deleteChapter(bookId, chapterId);
  markDownloaded(bookId, chapterId, false);
}

QCoro::Task<> DownloadCtrl::deleteBook(QString bookId) {
  co_await center_->deleteBook(bookId);
  // The empty chapter id clears the mark of every chapter of the book.
  markDownloaded(bookId, QString(), false);
}
