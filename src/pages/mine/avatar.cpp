/*
 * Draws a picture clipped to a circle and emits tapped on a release inside the widget's rectangle.
 * setUrl puts the default face in place first, and the loaded picture replaces it only on success,
 * so there is always something to paint.
 */
#include "pages/mine/avatar.h"

#include "common/widgets/p_network_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

Avatar::Avatar(int radius, QWidget* parent) : QWidget(parent), image_(PNetworkImage::fallbackAsset()) {
  setObjectName(QStringLiteral("Avatar"));
  setFixedSize(radius * 2, radius * 2);
  setCursor(Qt::PointingHandCursor);
}

void Avatar::setUrl(const QString& url) {
  // A repeated address keeps the current picture and starts no new load; an empty one always goes
  // through to the default face.
  if (url == url_ && !url.isEmpty()) return;
  url_ = url;
  picture_.reset();
  image_ = QImage(PNetworkImage::fallbackAsset());
  showsDefault_ = true;
  update();
  if (url.isEmpty()) return;
  picture_ = std::make_unique<NetworkPicture>(this, url, [this](bool ok) {
    if (!ok || picture_->image().isNull()) return;
    image_ = picture_->image();
    showsDefault_ = false;
    update();
  });
  picture_->fit(size());
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  painter.fillPath(circle, Qt::white);
  painter.setClipPath(circle);
  // Scaled to device pixels, so the face stays sharp: a 40-wide avatar at ratio 2 gets at least 80
  // pixels each way.
  const QImage scaled =
      image_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  painter.drawImage(QRectF(rect()), scaled);
}

void Avatar::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) emit tapped();
}
