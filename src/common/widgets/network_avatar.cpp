/*
 * Draws avatars as rounded pictures with a fallback, for a widget or for a view that paints its
 * own rows. AvatarFace renders the clipped, scaled picture into a pixmap and reuses it until the
 * picture or the pixel ratio changes. NetworkAvatar supplies the picture and repaints once it has
 * loaded, which replaces the fallback without further bookkeeping.
 */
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
  // A file that fails to decode is stored as a null image too, so it is not read again for each
  // row.
  if (found == decoded.end()) found = decoded.insert(asset, QImage(asset));
  return *found;
}

}  // namespace

AvatarFace::AvatarFace(AvatarStyle style) : style_(std::move(style)) {
  if (!style_.fallbackAsset.isEmpty()) fallback_ = packaged(style_.fallbackAsset);
}

void AvatarFace::paint(QPainter& painter, QPointF at, const QImage& picture, qreal ratio) {
  const QImage& shown = !picture.isNull() ? picture : fallback_;
  // The cache key identifies the image's content, so a new picture or the switch from fallback to
  // picture forces a redraw, as does a move to a screen with another ratio.
  if (face_.isNull() || face_.devicePixelRatio() != ratio || faceKey_ != shown.cacheKey()) {
    // Sized in device pixels: 40 at ratio 1.5 makes a pixmap of 60, still drawn as 40.
    face_ = QPixmap(QSize(style_.size, style_.size) * ratio);
    face_.setDevicePixelRatio(ratio);
    face_.fill(Qt::transparent);
    QPainter onFace(&face_);
    paintFace(onFace, shown);
    faceKey_ = shown.cacheKey();
  }
  painter.drawPixmap(at, face_);
}

void AvatarFace::paintFace(QPainter& painter, const QImage& shown) const {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, style_.size, style_.size);
  QPainterPath clip;
  clip.addRoundedRect(box, style_.radius, style_.radius);
  painter.setClipPath(clip);
  if (!shown.isNull()) {
    paintCover(painter, box, shown);
  } else {
    painter.fillRect(box, QColor(0xBD, 0xBD, 0xBD));
    // The person takes three quarters of the box, 30 in an avatar of 40.
    MaterialIcon::paint(painter, box, QStringLiteral("person"), Qt::white, style_.size * 3 / 4);
  }
}

NetworkAvatar::NetworkAvatar(const QString& url, Style style, QWidget* parent)
    : QWidget(parent), face_(std::move(style)), picture_(this, url, [this](bool ok) {
        if (ok) update();
      }) {
  setFixedSize(face_.style().size, face_.style().size);
  // Must follow setFixedSize(), since size() is what the picture is fitted to.
  if (!url.isEmpty()) picture_.fit(size());
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.paint(painter, QPointF(0, 0), picture_.image(), devicePixelRatioF());
}
