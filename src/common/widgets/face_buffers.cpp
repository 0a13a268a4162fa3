#include "common/widgets/face_buffers.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

FaceBuffers& FaceBuffers::instance() {
  static FaceBuffers* buffers = new FaceBuffers(qApp);
  return *buffers;
}

FaceBuffers::FaceBuffers(QObject* parent) : QObject(parent), release_(new QTimer(this)) {
  release_->setSingleShot(true);
  // Real time: a buffer kept longer only holds memory, whatever a test's clock says.
  release_->setInterval(kReleaseMs);
  connect(release_, &QTimer::timeout, this, &FaceBuffers::release);
}

std::optional<QImage> FaceBuffers::take(QSize pixels) {
  for (qsizetype i = 0; i < kept_.size(); ++i) {
    if (kept_[i].size() == pixels) return kept_.takeAt(i);
  }
  if (pixels.isEmpty() || making_.contains(pixels)) return std::nullopt;
  making_.append(pixels);
  // The watcher goes with this object: a batch that ends after it is simply dropped.
  auto* watcher = new QFutureWatcher<std::vector<QImage>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pixels] {
    making_.removeOne(pixels);
    // Taken, not copied: a buffer whose pixels the future still shared would not be kept.
    std::vector<QImage> made = watcher->future().takeResult();
    watcher->deleteLater();
    for (QImage& image : made) give(std::move(image));
    emit ready();
  });
  watcher->setFuture(QtConcurrent::run([pixels] {
    std::vector<QImage> made;
    for (int i = 0; i < kMadeAtOnce; ++i) {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);  // every page written once here, not on the interface thread
      made.push_back(std::move(image));
    }
    return made;
  }));
  return std::nullopt;
}

void FaceBuffers::give(QImage&& image) {
  QImage given = std::move(image);
  if (given.isNull() || !given.isDetached() || given.format() != QImage::Format_ARGB32_Premultiplied) return;
  given.setDevicePixelRatio(1);
  if (kept_.size() >= kMaxKept) kept_.removeFirst();
  kept_.append(std::move(given));
  release_->start();
}
