#include "pages/download/isolate/task_center.h"

#include "common/utils/tools/detached.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "platform/file_utils.h"
#include "platform/logger.h"

#include <QDir>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroSignal>

namespace {
// Empties basePath/bookId/chapterId and nothing above it; ids that are no plain
// segment delete nothing.
void deleteChapterFiles(const QString& basePath, const QString& bookId, const QString& chapterId) {
  if (basePath.isEmpty() || QDir::isRelativePath(basePath)) return;
  try {
    QStringList segments;
    segments << bookId << chapterId;
    FileUtils::remove(FileUtils::joinSegments(basePath, segments));
  } catch (const FileError& error) {
    logger().error(QStringLiteral("delete chapter files: ") + error.message());
  }
}
}  // namespace

TaskCenter::TaskCenter(QString workerName, WorkerEntryPoint entry, QString endWord, QString errorWord, QObject* parent)
    : QObject(parent),
      workerName_(std::move(workerName)),
      entry_(std::move(entry)),
      endWord_(std::move(endWord)),
      errorWord_(std::move(errorWord)) {}

TaskCenter::~TaskCenter() = default;

IsolateMain& TaskCenter::isolateMain() {
  if (!isolateMain_) {
    isolateMain_ = std::make_unique<IsolateMain>(workerName_, entry_, endWord_);
    isolateMain_->setProgressHandler([this](const ResourceProgress& progress) { onWorkerProgress(progress); });
  }
  return *isolateMain_;
}

bool TaskCenter::existBook(const QString& bookId) const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const auto& task) { return task->bookId == bookId; });
}

std::shared_ptr<LocalChatper> TaskCenter::queuedChapter(const LocalChatper& copy) const {
  for (const auto& task : queue_) {
    for (const auto& chapter : task->chapters) {
      if (chapter->bookId == copy.bookId && chapter->chapterId == copy.chapterId) return chapter;
    }
  }
  return nullptr;
}

void TaskCenter::onWorkerProgress(ResourceProgress progress) {
  // Sent before the worker saw a cancel: it carries the flag from here on, so
  // nothing writes a chapter that is being deleted.
  const auto queued = queuedChapter(progress.chapter);
  if (queued && queued->cancelled) progress.chapter.cancelled = true;
  emit stream_.progress(progress);
}

void TaskCenter::addQueue(std::shared_ptr<Queued> task) {
  const auto same =
      std::find_if(queue_.begin(), queue_.end(), [&](const auto& t) { return t->bookId == task->bookId; });
  if (same != queue_.end()) {
    QSet<QString> waiting;
    for (const auto& chapter : (*same)->chapters) {
      if (!chapter->cancelled && !mayQueueAgain(chapter->status.value_or(DownloadStatus::waiting)))
        waiting.insert(chapter->chapterId.value_or(QString()));
    }
    QStringList dropped;
    for (qsizetype i = task->chapters.size() - 1; i >= 0; --i) {
      if (!waiting.contains(task->chapters[i]->chapterId.value_or(QString()))) continue;
      task->chapters.removeAt(i);
      if (i < task->sources.size()) dropped << task->sources.takeAt(i);
    }
    if (!dropped.isEmpty()) letGo(dropped);
  }
  beforeQueue(*task);
  queue_.push_back(std::move(task));
}

QCoro::Task<> TaskCenter::commitQueued(std::shared_ptr<Queued> task) {
  addQueue(std::move(task));
  if (running_) co_return;
  // Set before the worker's start is awaited: a commit during the handshake only queues.
  running_ = true;
  try {
    co_await isolateMain().start();
  } catch (...) {
    running_ = false;
    throw;
  }
  while (!queue_.empty()) {
    const std::shared_ptr<Queued> head = queue_.front();
    co_await exec(head);
    const auto at = std::find(queue_.begin(), queue_.end(), head);
    if (at != queue_.end()) queue_.erase(at);
    letGo(head->sources);
  }
  isolateMain().close();
  running_ = false;
}

QCoro::Task<> TaskCenter::exec(std::shared_ptr<Queued> task) {
  const QPointer<TaskCenter> self(this);
  for (int i = 0; i < task->chapters.size(); ++i) {
    while (self && pauses_ > 0) co_await qCoro(this, &TaskCenter::resumed);
    if (!self) co_return;
    const std::shared_ptr<LocalChatper> chapter = task->chapters[i];
    if (chapter->cancelled) continue;
    current_ = chapter;
    try {
      // A worker that ended on an error is started again for the next chapter.
      if (!isolateMain().isRunning()) co_await isolateMain().start();
      const HandlerResult answer = co_await runChapter(task, i);
      current_.reset();
      if (answer.kind == HandlerResult::Kind::cancelError && !chapter->cancelled && (stoppedByPause_ || pauses_ > 0)) {
        // Stopped for a pause, not cancelled: it runs again once the queue goes on.
        stoppedByPause_ = false;
        emit chapterSettled();
        --i;
        continue;
      }
      LocalChatper copy = answer.chapter();
      copy.failure = answer.kind == HandlerResult::Kind::unknownError ? answer.error : QString();
      if (chapter->cancelled) {
        copy.cancelled = true;
      } else {
        // The queued chapter learns how it ended, so a failed one can be queued again.
        chapter->status = copy.status;
        chapter->num = copy.num;
        chapter->size = copy.size;
        chapter->completedNum = copy.completedNum;
        chapter->completedSize = copy.completedSize;
        if (copy.chapterCover) chapter->chapterCover = copy.chapterCover;
        chapter->failure = copy.failure;
      }
      emit stream_.progress(ResourceProgress{copy, {}});
    } catch (const std::exception& error) {
      current_.reset();
      logger().error(errorWord_ + QString::fromUtf8(error.what()));
      if (!chapter->cancelled) {
        chapter->status = DownloadStatus::failed;
        chapter->failure = QString::fromUtf8(error.what());
      }
      emit stream_.progress(ResourceProgress{*chapter, {}});
    }
    stoppedByPause_ = false;
    emit chapterSettled();
  }
}

QCoro::Task<> TaskCenter::pause() {
  ++pauses_;
  const std::shared_ptr<LocalChatper> running = current_;
  if (!running) co_return;
  const QPointer<TaskCenter> self(this);
  if (stopsOnPause()) {
    stoppedByPause_ = true;
    // The worker's copy is flagged, not the queued chapter: it is not cancelled here.
    LocalChatper stop = *running;
    co_await isolateMain().cancel(std::move(stop));
  }
  while (self && current_ == running) co_await qCoro(this, &TaskCenter::chapterSettled);
}

void TaskCenter::resume() {
  if (pauses_ == 0) return;
  if (--pauses_ == 0) emit resumed();
}

QCoro::Task<> TaskCenter::cancel(QString bookId, QString chapterId) {
  QList<LocalChatper> cancelled;
  for (const auto& task : queue_) {
    if (task->bookId != bookId) continue;
    for (const auto& chapter : task->chapters) {
      if (chapter->bookId != bookId || chapter->chapterId != chapterId) continue;
      chapter->cancelled = true;
      chapter->status = DownloadStatus::cancelled;
      cancelled << *chapter;
    }
  }
  for (const LocalChatper& chapter : cancelled) co_await isolateMain().cancel(chapter);
}

QCoro::Task<> TaskCenter::deleteChapter(QString bookId, QString chapterId) {
  // Waits for the worker's answer, so that no transfer writes into the folder afterwards.
  co_await cancel(bookId, chapterId);
  QStringList columns;
  columns << QStringLiteral("id") << QStringLiteral("base_path");
  LocalChatper which{.chapterId = chapterId, .bookId = bookId};
  const std::optional<LocalChatper> row = co_await DatabaseService::selectOne(std::move(which), columns);
  if (!row || !row->id) co_return;
  detached(discardResult(DatabaseService::remove(LocalChatper{.id = row->id})), QStringLiteral("delete chapter"));
  detached(discardResult(DatabaseService::remove(LocalResources{.chapterId = chapterId, .bookId = bookId})),
           QStringLiteral("delete chapter files"));
  deleteChapterFiles(row->basePath.value_or(QString()), bookId, chapterId);
}

QCoro::Task<> TaskCenter::deleteBook(QString bookId) {
  QStringList columns;
  columns << QStringLiteral("chapter_id");
  LocalChatper ofBook{.bookId = bookId};
  const std::vector<LocalChatper> rows = co_await DatabaseService::selectList(std::move(ofBook), columns);
  for (const LocalChatper& row : rows) {
    detached(deleteChapter(bookId, row.chapterId.value_or(QString())), QStringLiteral("delete chapter"));
  }
  detached(discardResult(DatabaseService::remove(LocalBook{.bookId = bookId})), QStringLiteral("delete book"));
}
