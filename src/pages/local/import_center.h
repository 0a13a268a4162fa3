#pragma once
// The import engine's queue: each chapter goes to the import worker with the
// file it is made from; every step is reported on the engine's progress stream.

#include "pages/download/isolate/task_center.h"
#include "platform/disk.h"

struct ImportTask {
  QString bookId;
  QList<std::shared_ptr<LocalChatper>> chapters;  // shared with the import controller
  QStringList sources;                            // the file of each chapter
};

class ImportCenter : public TaskCenter {
  Q_OBJECT

 public:
  // The worker writes through `disk`, which outlives the center.
  explicit ImportCenter(platform::Disk& disk = platform::Disk::local(), QObject* parent = nullptr);

  QCoro::Task<> commitTask(ImportTask task);

 protected:
  bool mayQueueAgain(DownloadStatus status) const override { return status == DownloadStatus::failed; }
  QCoro::Task<HandlerResult> runChapter(std::shared_ptr<Queued> task, int index) override;
  // Text parts that no chapter took (a cancelled or dropped one) go with their folder.
  void letGo(const QStringList& sources) override;
};
