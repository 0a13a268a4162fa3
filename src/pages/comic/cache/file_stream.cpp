#include "pages/comic/cache/file_stream.h"

#include <QMetaObject>

void FileStream::cancel() { cancelled_ = true; }

void FileStream::addProgress(const DownloadProgress& p) {
  if (closed_ || cancelled_) return;
  QMetaObject::invokeMethod(
      this,
      [this, p] {
        if (!cancelled_) emit progress(p);
      },
      Qt::QueuedConnection);
}

void FileStream::addFile(const CachedFileInfo& f) {
  if (closed_ || cancelled_) return;
  QMetaObject::invokeMethod(
      this,
      [this, f] {
        if (!cancelled_) emit file(f);
      },
      Qt::QueuedConnection);
}

void FileStream::addError(const CacheFailure& e) {
  if (closed_ || cancelled_) return;
  QMetaObject::invokeMethod(
      this,
      [this, e] {
        if (!cancelled_) emit failed(e);
      },
      Qt::QueuedConnection);
}

void FileStream::close() {
  if (closed_) return;
  closed_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!cancelled_) emit closed();
        deleteLater();
      },
      Qt::QueuedConnection);
}
