#include "common/widgets/network_avatar.h"

#include "common/widgets/material_icon.h"
#include "common/widgets/p_network_image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// A packaged stand-in decoded once: every row of a long list shows the same one.
QImage packaged(const QString& asset) {
  static QHash<QString, QImage> decoded;
  auto found = decoded.find(asset);
  if (found == decoded.end()) found = decoded.insert(asset, QImage(asset));
  return *found;
}

}  // namespace

NetworkAvatar::NetworkAvatar(const QString& url, Style style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), picture_(this, url, [this](bool ok) {
        if (ok) update();
      }) {
  setFixedSize(style_.size, style_.size);
  if (!style_.fallbackAsset.isEmpty()) fallback_ = packaged(style_.fallbackAsset);
  if (!url.isEmpty()) picture_.fit(size());
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  // Drawn once for its picture and pixel ratio: a list that scrolls repaints every
  // avatar in view each frame, and the smooth clip and scale are the dear part.
  const qreal ratio = devicePixelRatioF();
  const QImage& shown = !picture_.image().isNull() ? picture_.image() : fallback_;
  if (face_.isNull() || face_.devicePixelRatio() != ratio || faceKey_ != shown.cacheKey()) {
    face_ = QPixmap(size() * ratio);
    face_.setDevicePixelRatio(ratio);
    face_.fill(Qt::transparent);
    QPainter onFace(&face_);
    paintFace(onFace, shown);
    faceKey_ = shown.cacheKey();
  }
  QPainter(this).drawPixmap(0, 0, face_);
}

void NetworkAvatar::paintFace(QPainter& painter, const QImage& shown) const {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, style_.radius, style_.radius);
  painter.setClipPath(clip);
  if (!shown.isNull()) {
    paintCover(painter, box, shown);
  } else {
    painter.fillRect(box, QColor(0xBD, 0xBD, 0xBD));
    MaterialIcon::paint(painter, box, QStringLiteral("person"), Qt::white, style_.size * 3 / 4);
  }
}
