#include "common/widgets/network_avatar.h"

#include "common/widgets/material_icon.h"
#include "common/widgets/p_network_image.h"

#include <QPainter>
#include <QPainterPath>

NetworkAvatar::NetworkAvatar(const QString& url, Style style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), picture_(this, url, [this](bool ok) {
        if (ok) update();
      }) {
  setFixedSize(style_.size, style_.size);
  if (!style_.fallbackAsset.isEmpty()) fallback_.load(style_.fallbackAsset);
  if (!url.isEmpty()) picture_.fit(size());
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, style_.radius, style_.radius);
  painter.setClipPath(clip);
  if (!picture_.image().isNull()) {
    paintCover(painter, box, picture_.image());
  } else if (!fallback_.isNull()) {
    paintCover(painter, box, fallback_);
  } else {
    painter.fillRect(box, QColor(0xBD, 0xBD, 0xBD));
    MaterialIcon::paint(painter, box, QStringLiteral("person"), Qt::white, style_.size * 3 / 4);
  }
}
