#pragma once
// The download engine's facade, one per run: its queue, the database writer
// that follows the engine's progress, the resume of unfinished chapters at
// start-up, and the deletion of chapters with their rows and files.

#include "pages/download/download_center.h"

#include <QCoro/QCoroTask>

class DownloadCtrl {
 public:
  DownloadCtrl();
  virtual ~DownloadCtrl();

  // The registered facade, made on first use.
  static DownloadCtrl& getInstance();

  // Listens to the engine's progress and queues again the chapters left unfinished.
  virtual QCoro::Task<> start();
  // Hands the task to the queue. Callers do not wait for it.
  static QCoro::Task<> commitTask(DownloadTask task);
  ProgressStream* stream() { return center_->stream(); }
  DownloadCenter& center() { return *center_; }

  // Cancels the chapter and deletes its rows and files; its emptied folder stays.
  QCoro::Task<> deleteChapter(QString bookId, QString chapterId);
  // Every chapter of the book, then the book's row.
  QCoro::Task<> deleteBook(QString bookId);

  // Queues again the chapters in status 0, 1 or 2 of downloaded books.
  QCoro::Task<> processTask();
  // The database writer: one call per progress value, in stream order.
  void updateDb(const ResourceProgress& progress);

 private:
  std::unique_ptr<DownloadCenter> center_;
  bool listening_ = false;
};
