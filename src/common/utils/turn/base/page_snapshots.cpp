#include "common/utils/turn/base/page_snapshots.h"

#include <QtMath>

bool PageSnapshots::fresh(const Picture& picture, const QWidget* view, QSize size, qreal dpr) const {
  return !picture.stale && picture.view == view && qFuzzyCompare(picture.pixmap.devicePixelRatio(), dpr) &&
         picture.pixmap.deviceIndependentSize().toSize() == size;
}

void PageSnapshots::take(Picture& picture, QWidget* view, QSize size, qreal dpr, QColor ground) {
  view->resize(size);
  QPixmap pixmap(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)));
  pixmap.setDevicePixelRatio(dpr);
  // Opaque, so that every frame copies it rather than blends it; a view that
  // paints every pixel itself needs no ground beneath.
  if (!view->testAttribute(Qt::WA_OpaquePaintEvent)) pixmap.fill(ground.isValid() ? ground : QColor(Qt::white));
  taking_ = true;
  view->render(&pixmap);
  taking_ = false;
  picture = Picture{view, std::move(pixmap), false};
}

const QPixmap* PageSnapshots::get(int index, QWidget* view, QSize size, qreal dpr, QColor ground) {
  if (!view) return nullptr;
  Picture& picture = pictures_[index];
  if (!fresh(picture, view, size, dpr)) take(picture, view, size, dpr, ground);
  return &picture.pixmap;
}

bool PageSnapshots::prepare(int index, QWidget* view, QSize size, qreal dpr, QColor ground) {
  if (!view) return false;
  Picture& picture = pictures_[index];
  if (fresh(picture, view, size, dpr)) return false;
  take(picture, view, size, dpr, ground);
  return true;
}

void PageSnapshots::markStale(const QWidget* view) {
  for (auto& [index, picture] : pictures_) {
    if (picture.view == view) picture.stale = true;
  }
}

void PageSnapshots::keepOnly(int first, int last) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    it = it->first < first || it->first > last ? pictures_.erase(it) : std::next(it);
  }
}
