/*
 * Turns received byte counts into messages to the host. Each message carries the chapter, whose
 * totals updateProgress() raises in steps and finishedPart() sets anew from the values at
 * construction.
 */
#include "pages/download/worker/handle_progress.h"

HandleProgress::HandleProgress(SendPort host, LocalChatper& chapter)
    : host_(std::move(host)),
      chapter_(chapter),
      startSize_(chapter.completedSize.value_or(0)),
      startCount_(chapter.completedNum.value_or(0)) {}

void HandleProgress::beginAttempt() {
  chapter_.completedSize = startSize_;
  total_.reset();
  lastReceived_ = 0;
  accumulated_ = 0;
}

void HandleProgress::updateProgress(qint64 received, qint64 total) {
  total_ = total;
  // An unknown length, -1, also ends here, so such a file is reported only when finished.
  if (total < kStep) return;
  // `received` is a running total, so only the growth is added. Totals of 1000000 and then 1200000
  // send one message, with 1200000 bytes added.
  accumulated_ += received - lastReceived_;
  lastReceived_ = received;
  if (accumulated_ <= kStep) return;
  chapter_.status = DownloadStatus::running;
  chapter_.completedSize = chapter_.completedSize.value_or(0) + accumulated_;
  accumulated_ = 0;
  host_.send(WorkerMessage{ResourceProgress{chapter_, {}}});
}

void HandleProgress::completed(int index, LocalResources row, qint64 fileSize) {
  Q_UNUSED(index);
  // What was reported while the file came is replaced by what lies on disk.
  row.size = fileSize;
  finishedPart(std::move(row), 1, fileSize);
}

void HandleProgress::finishedPart(LocalResources row, qint64 done, qint64 doneBytes) {
  chapter_.status = DownloadStatus::running;
  chapter_.completedNum = startCount_ + done;
  chapter_.completedSize = startSize_ + doneBytes;
  ResourceProgress progress{chapter_, {}};
  progress.rows.push_back(std::move(row));
  host_.send(WorkerMessage{std::move(progress)});
}
