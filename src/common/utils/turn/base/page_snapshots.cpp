/*
 * Renders page widgets into pixmaps and keeps one per page index. Both get and prepare reuse a
 * fresh picture; otherwise get always takes a new one, while prepare gives up when no memory is at
 * hand. Pixmaps circulate: a replaced picture is drawn over, and one dropped by keepOnly may
 * become a spare for canvas to find.
 */
#include "common/utils/turn/base/page_snapshots.h"

#include <QtMath>

#include "common/widgets/pixel_buffers.h"

// A newly made entry has a null view, so it never matches the view that callers have already
// checked.
bool PageSnapshots::fresh(const Picture& picture, const QWidget* view, QSize size, qreal dpr) const {
  return !picture.stale && picture.view == view && qFuzzyCompare(picture.pixmap.devicePixelRatio(), dpr) &&
         picture.pixmap.deviceIndependentSize().toSize() == size;
}

QPixmap PageSnapshots::canvas(Picture& replaced, QSize pixels, bool urgent) {
  QPixmap pixmap = std::move(replaced.pixmap);
  // The entry is left empty even if no canvas is found; holds then answers false and the next
  // request takes the picture again.
  replaced.pixmap = QPixmap();
  // Old content may remain in what is returned here or from the spares; take deals with it.
  if (pixmap.size() == pixels) return pixmap;
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    if (it->size() != pixels) continue;
    QPixmap kept = std::move(*it);
    spare_.erase(it);
    return kept;
  }
  // Opaque: every frame of a turn copies the picture rather than blends it.
  if (std::optional<QImage> made = PixelBuffers::instance().take(pixels, QImage::Format_RGB32, kMadeAhead))
    return QPixmap::fromImage(std::move(*made));
  return urgent ? QPixmap(pixels) : QPixmap();
}

bool PageSnapshots::take(Picture& picture, QWidget* view, QSize size, qreal dpr, QColor ground, bool urgent) {
  QPixmap pixmap = canvas(picture, QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)), urgent);
  if (pixmap.isNull()) return false;
  view->resize(size);
  // Set before rendering, since a reused pixmap may carry another ratio and the view is drawn
  // scaled by it.
  pixmap.setDevicePixelRatio(dpr);
  // Opaque, so that every frame copies it rather than blends it; a view that
  // paints every pixel itself needs no ground beneath (nor a clean one over an
  // earlier picture).
  if (!view->testAttribute(Qt::WA_OpaquePaintEvent)) pixmap.fill(ground.isValid() ? ground : QColor(Qt::white));
  // The view paints synchronously inside render, so the flag spans just those paint events.
  taking_ = true;
  view->render(&pixmap);
  taking_ = false;
  picture = Picture{view, std::move(pixmap), false};
  return true;
}

const QPixmap* PageSnapshots::get(int index, QWidget* view, QSize size, qreal dpr, QColor ground) {
  if (!view) return nullptr;
  Picture& picture = pictures_[index];
  if (!fresh(picture, view, size, dpr)) take(picture, view, size, dpr, ground, true);
  return &picture.pixmap;
}

PageSnapshots::Prepared PageSnapshots::prepare(int index, QWidget* view, QSize size, qreal dpr, QColor ground) {
  if (!view) return Prepared::already;
  Picture& picture = pictures_[index];
  if (fresh(picture, view, size, dpr)) return Prepared::already;
  return take(picture, view, size, dpr, ground, false) ? Prepared::taken : Prepared::waitingForMemory;
}

void PageSnapshots::markStale(const QWidget* view) {
  for (auto& [index, picture] : pictures_) {
    // The pixmap stays, to be drawn over by the next take.
    if (picture.view == view) picture.stale = true;
  }
}

void PageSnapshots::keepOnly(int first, int last) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->first >= first && it->first <= last) {
      ++it;
      continue;
    }
    // Beyond kSpares the pixmap is released with its entry.
    if (!it->second.pixmap.isNull() && spare_.size() < kSpares) spare_.push_back(std::move(it->second.pixmap));
    it = pictures_.erase(it);
  }
}
