#pragma once
// The queue of an engine on the interface thread: tasks of one book's chapters,
// drained one chapter at a time through the engine's worker, which runs only
// while the queue drains. The download and the import engine differ only in
// how a chapter runs and which chapters a new task drops.

#include "pages/download/isolate/isolate_main.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

// The broadcast stream of an engine's progress; views and the engine's database writer listen.
class ProgressStream : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void progress(const ResourceProgress& progress);
};

class TaskCenter : public QObject {
  Q_OBJECT

 public:
  // One queued task: a book's chapters (shared with whoever made them) and, for
  // an import, the file of each chapter.
  struct Queued {
    QString bookId;
    QList<std::shared_ptr<LocalChatper>> chapters;
    QStringList sources;
  };

  ~TaskCenter() override;

  ProgressStream* stream() { return &stream_; }
  IsolateMain& isolateMain();
  bool isRunning() const { return running_; }
  const std::deque<std::shared_ptr<Queued>>& queue() const { return queue_; }
  // True when a queued task has that book.
  bool existBook(const QString& bookId) const;

  // Flags the chapter cancelled (status -1) in every queued task of the book and
  // cancels it in the worker; ends when the worker has answered its job.
  QCoro::Task<> cancel(QString bookId, QString chapterId);
  // Cancels the chapter, then deletes its rows and its files; its emptied folder stays.
  QCoro::Task<> deleteChapter(QString bookId, QString chapterId);
  // Every chapter of the book, then the book's row.
  QCoro::Task<> deleteBook(QString bookId);

  // Holds the queue: no chapter starts until as many resumes as pauses came. A
  // running chapter is stopped in its worker where the engine allows it (a
  // download at its next chunk, its bytes kept) or else left to end; ends when
  // nothing runs any more.
  QCoro::Task<> pause();
  // The queue goes on; a stopped chapter runs again from what is on disk.
  void resume();
  bool isPaused() const { return pauses_ > 0; }

 signals:
  void resumed();
  // The running chapter has ended, or was stopped by a pause.
  void chapterSettled();

 protected:
  TaskCenter(QString workerName, WorkerEntryPoint entry, QString endWord, QString errorWord, QObject* parent);

  QCoro::Task<> commitQueued(std::shared_ptr<Queued> task);
  // Statuses of chapters that a new task for the same book may queue again.
  virtual bool mayQueueAgain(DownloadStatus status) const = 0;
  // What a new task does before it joins the queue.
  virtual void beforeQueue(Queued& task) { Q_UNUSED(task); }
  // Runs the chapter at `index` of the task and answers how it ended.
  virtual QCoro::Task<HandlerResult> runChapter(std::shared_ptr<Queued> task, int index) = 0;
  // Whether a pause stops the running chapter in its worker, to run it again later.
  virtual bool stopsOnPause() const { return false; }
  // The source files of chapters this queue is done with: run, cancelled, or
  // dropped by a task that came later.
  virtual void letGo(const QStringList& sources) { Q_UNUSED(sources); }

  void emitProgress(const LocalChatper& chapter) { emit stream_.progress(ResourceProgress{chapter, {}}); }

 private:
  void addQueue(std::shared_ptr<Queued> task);
  QCoro::Task<> exec(std::shared_ptr<Queued> task);
  void onWorkerProgress(ResourceProgress progress);
  std::shared_ptr<LocalChatper> queuedChapter(const LocalChatper& copy) const;

  QString workerName_;
  WorkerEntryPoint entry_;
  QString endWord_;
  QString errorWord_;
  ProgressStream stream_;
  std::deque<std::shared_ptr<Queued>> queue_;
  bool running_ = false;
  std::unique_ptr<IsolateMain> isolateMain_;
  int pauses_ = 0;
  std::shared_ptr<LocalChatper> current_;  // the chapter in its worker
  bool stoppedByPause_ = false;
};
