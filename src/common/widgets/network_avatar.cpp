#include "common/widgets/network_avatar.h"

#include "common/widgets/material_icon.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/p_network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

NetworkAvatar::NetworkAvatar(const QString& url, Style style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {
  setFixedSize(style_.size, style_.size);
  if (!style_.fallbackAsset.isEmpty()) fallback_.load(style_.fallbackAsset);
  if (url.isEmpty()) return;
  if (std::optional<QImage> cached = NetworkImageLoader::instance().cached(url)) {
    image_ = *cached;
    return;
  }
  load(url);
}

QCoro::Task<> NetworkAvatar::load(QString url) {
  QPointer<NetworkAvatar> self(this);
  std::optional<QImage> image = co_await NetworkImageLoader::instance().load(url);
  if (!self || !image) co_return;
  self->image_ = std::move(*image);
  self->update();
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, style_.radius, style_.radius);
  painter.setClipPath(clip);
  if (!image_.isNull()) {
    paintCover(painter, box, image_);
  } else if (!fallback_.isNull()) {
    paintCover(painter, box, fallback_);
  } else {
    painter.fillRect(box, QColor(0xBD, 0xBD, 0xBD));
    MaterialIcon::paint(painter, box, QStringLiteral("person"), Qt::white, style_.size * 3 / 4);
  }
}
