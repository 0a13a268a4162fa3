/*
 * Connects the import engine to the database. start subscribes updateDb to the progress stream,
 * marks chapters left by an ended run as failed and sweeps leftover parts. updateDb turns a
 * progress value into up to three detached writes: the chapter's row, its new file rows and,
 * through takeCover, the book's cover. Nothing awaits those writes, so takeCover owns copies of
 * its arguments.
 */
#include "pages/local/import_ctrl.h"

#include "common/utils/tools/detached.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {
QCoro::Task<> takeCover(QString bookId, QString cover) {
  QStringList columns;
  columns << QStringLiteral("id") << QStringLiteral("book_cover");
  LocalBook which{.bookId = bookId};
  const std::optional<LocalBook> book = co_await DatabaseService::selectOne(std::move(which), columns);
  // The first cover wins: a book that already has one is left alone, and a book with no row is
  // skipped.
  if (!book || !book->id || !book->bookCover.value_or(QString()).isEmpty()) co_return;
  LocalBook values{.bookCover = cover};
  co_await DatabaseService::updateById(*book->id, std::move(values));
}
}  // namespace

ImportCtrl::ImportCtrl(platform::Disk& disk) : disk_(disk), center_(std::make_unique<ImportCenter>(disk)) {}

ImportCtrl::~ImportCtrl() = default;

ImportCtrl& ImportCtrl::getInstance() { return platform::Services::findOrMake<ImportCtrl>(); }

QCoro::Task<> ImportCtrl::start() {
  // A second start must not connect again, or each progress value would be written twice.
  if (!listening_) {
    listening_ = true;
    QObject::connect(center_->stream(), &ProgressStream::progress, center_.get(),
                     [this](const ResourceProgress& progress) { updateDb(progress); });
  }
  // Imports are not resumed: what a run left unfinished failed, and says so.
  std::vector<DbValue> interrupted;
  interrupted.emplace_back(QString::fromUtf8(kInterrupted));
  // The prefix limits the update to imported books. substr compares it literally, whereas in LIKE
  // each underscore would match any character. The reason is bound to the ?, and the three arg
  // calls fill %1 to %3 in order.
  const QString sql = QStringLiteral(
                          "UPDATE local_chapter SET status = %1, failure = ? WHERE status IN (%2, %3) AND "
                          "substr(book_id, 1, 7) = 'i_book_'")
                          .arg(wireValue(DownloadStatus::failed))
                          .arg(wireValue(DownloadStatus::waiting))
                          .arg(wireValue(DownloadStatus::running));
  co_await DatabaseService::rawQuery(sql.toStdString(), std::move(interrupted));
  // Parts of texts that a killed run was importing: no chapter will take them now.
  // Only while nothing imports, so that no part of this run goes.
  if (center_->isRunning() || !center_->queue().empty()) co_return;
  // The files are deleted on a pool thread, so the caller's event loop stays free; a failure is
  // logged there and counts as 0 removed.
  QFuture<int> sweeping = QtConcurrent::run([] {
    try {
      return FileUtils::removeLeftParts();
    } catch (const FileError& error) {
      logger().error(QStringLiteral("cannot remove the parts left by imports: ") + error.message());
      return 0;
    }
  });
  const int removed = co_await sweeping;
  if (removed > 0) logger().info(QStringLiteral("removed %1 parts left by an import").arg(removed));
}

QCoro::Task<> ImportCtrl::commitTask(ImportTask task) { co_await getInstance().center().commitTask(std::move(task)); }

void ImportCtrl::updateDb(const ResourceProgress& progress) {
  const LocalChatper& chapter = progress.chapter;
  if (chapter.cancelled) return;
  LocalChatper values = chapter;
  // The row is found by chapterId and bookId; clearing id keeps the progress value's own id out of
  // the new values.
  values.id.reset();
  detached(discardResult(DatabaseService::update(LocalChatper{.chapterId = chapter.chapterId, .bookId = chapter.bookId},
                                                 std::move(values))),
           QStringLiteral("import progress"));
  if (!progress.rows.empty()) detached(DatabaseService::insertBatch(progress.rows), QStringLiteral("import files"));
  const QString cover = chapter.chapterCover.value_or(QString());
  // Text and audio imports set no cover, and a PDF whose cover failed gives an empty string; both
  // are skipped.
  if (!cover.isEmpty() && chapter.bookId) detached(takeCover(*chapter.bookId, cover), QStringLiteral("book cover"));
}

QCoro::Task<> ImportCtrl::deleteChapter(QString bookId, QString chapterId) {
  co_await center_->deleteChapter(std::move(bookId), std::move(chapterId));
}

QCoro::Task<> ImportCtrl::deleteBook(QString bookId) { co_await center_->deleteBook(std::move(bookId)); }
