#pragma once
// The progress reporter of one file of a job: files of at least 1 MiB report
// at most once per MiB received, and every file once when it is finished.
// Worker thread only; it changes the job's own copy of the chapter.

#include "pages/download/isolate/worker_messages.h"

class HandleProgress {
 public:
  static constexpr qint64 kStep = 1 << 20;

  HandleProgress(SendPort host, LocalChatper& chapter);

  // The transfer's callback: `received` bytes of `total` (the answer's length, -1 unknown).
  void updateProgress(qint64 received, qint64 total);
  // The file at `index` is finished with `fileSize` bytes on disk.
  void completed(int index, LocalResources row, qint64 fileSize);
  // A file of a job that makes several (pages of an archive): `done` files and
  // `doneBytes` bytes since the job began, `row` the newest.
  void finishedPart(LocalResources row, qint64 done, qint64 doneBytes);
  // Another attempt at the same file: what the failed one reported is taken back.
  void beginAttempt();

 private:
  SendPort host_;
  LocalChatper& chapter_;
  qint64 startSize_ = 0;
  qint64 startCount_ = 0;
  std::optional<qint64> total_;
  qint64 lastReceived_ = 0;
  qint64 accumulated_ = 0;
};
