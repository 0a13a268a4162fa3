#pragma once
// The download engine's queue: each chapter's file list is asked of the
// service, the files not yet recorded go to the download worker, and every
// step is reported on the engine's progress stream.

#include "pages/download/isolate/task_center.h"
#include "platform/disk.h"

struct DownloadTask {
  QString bookId;
  QList<std::shared_ptr<LocalChatper>> chapters;  // shared with the caller
};

class DownloadCenter : public TaskCenter {
  Q_OBJECT

 public:
  // The worker writes through `disk`, which outlives the center.
  explicit DownloadCenter(platform::Disk& disk = platform::Disk::local(), QObject* parent = nullptr);

  // Queues the task; drains the queue unless a drain is running.
  QCoro::Task<> commitTask(DownloadTask task);
  // One chapter: its files from the service, then the worker for those not on disk.
  QCoro::Task<HandlerResult> doExec(std::shared_ptr<LocalChatper> chapter);

 protected:
  bool mayQueueAgain(DownloadStatus status) const override { return hasFailed(status); }
  // A transfer stops at its next chunk; what it wrote stays and is continued with a range.
  bool stopsOnPause() const override { return true; }
  void beforeQueue(Queued& task) override;
  QCoro::Task<HandlerResult> runChapter(std::shared_ptr<Queued> task, int index) override;
};
