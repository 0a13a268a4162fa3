#include "common/widgets/pixel_buffers.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

PixelBuffers& PixelBuffers::instance() {
  static PixelBuffers* buffers = new PixelBuffers(qApp);
  return *buffers;
}

PixelBuffers::PixelBuffers(QObject* parent) : QObject(parent), release_(new QTimer(this)) {
  release_->setSingleShot(true);
  // Real time: a buffer kept longer only holds memory, whatever a test's clock says.
  release_->setInterval(kReleaseMs);
  connect(release_, &QTimer::timeout, this, &PixelBuffers::release);
}

std::optional<QImage> PixelBuffers::take(QSize pixels, QImage::Format format, int madeAtOnce) {
  for (qsizetype i = 0; i < kept_.size(); ++i) {
    if (kept_[i].size() == pixels && kept_[i].format() == format) return kept_.takeAt(i);
  }
  const std::pair<QSize, QImage::Format> kind{pixels, format};
  if (pixels.isEmpty() || making_.contains(kind)) return std::nullopt;
  making_.append(kind);
  // The watcher goes with this object: a batch that ends after it is simply dropped.
  auto* watcher = new QFutureWatcher<std::vector<QImage>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, kind] {
    making_.removeOne(kind);
    // Taken, not copied: a buffer whose pixels the future still shared would not be kept.
    std::vector<QImage> made = watcher->future().takeResult();
    watcher->deleteLater();
    for (QImage& image : made) give(std::move(image));
    emit ready();
  });
  watcher->setFuture(QtConcurrent::run([pixels, format, madeAtOnce] {
    std::vector<QImage> made;
    for (int i = 0; i < madeAtOnce; ++i) {
      QImage image(pixels, format);
      image.fill(0);  // every page written once here, not on the interface thread
      made.push_back(std::move(image));
    }
    return made;
  }));
  return std::nullopt;
}

void PixelBuffers::give(QImage&& image) {
  QImage given = std::move(image);
  if (given.isNull() || !given.isDetached()) return;
  given.setDevicePixelRatio(1);
  kept_.append(std::move(given));
  qsizetype bytes = 0;
  for (const QImage& image : kept_) bytes += image.sizeInBytes();
  while (kept_.size() > kMaxKept || (kept_.size() > 1 && bytes > kMaxKeptBytes)) {
    bytes -= kept_.first().sizeInBytes();
    kept_.removeFirst();
  }
  release_->start();
}
