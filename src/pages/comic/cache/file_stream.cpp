/*
 * Puts each event of a request on the event loop's queue, and drops those of a cancelled stream
 * both when they are added and again when their turn comes.
 */
#include "pages/comic/cache/file_stream.h"

#include <QMetaObject>

void FileStream::cancel() { cancelled_ = true; }

void FileStream::deliver(std::function<void()> emitter) {
  if (closed_ || cancelled_) return;
  QMetaObject::invokeMethod(
      this,
      [this, emitter = std::move(emitter)] {
        if (!cancelled_) emitter();
      },
      Qt::QueuedConnection);
}

void FileStream::addProgress(const DownloadProgress& p) {
  deliver([this, p] { emit progress(p); });
}

void FileStream::addFile(const CachedFileInfo& f) {
  deliver([this, f] { emit file(f); });
}

void FileStream::addError(const CacheFailure& e) {
  deliver([this, e] { emit failed(e); });
}

void FileStream::close() {
  if (closed_) return;
  // Set ahead of the queued call: later events are refused at once, while those queued earlier
  // still go out before closed().
  closed_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!cancelled_) emit closed();
        deleteLater();
      },
      Qt::QueuedConnection);
}
