#include "pages/mine/avatar.h"

#include "common/widgets/network_image_loader.h"
#include "common/widgets/p_network_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace {

QCoro::Task<> fetch(QPointer<Avatar> avatar, QString url, std::function<void(std::optional<QImage>)> done) {
  std::optional<QImage> image = co_await NetworkImageLoader::instance().load(url, avatar);
  if (avatar) done(std::move(image));
}

}  // namespace

Avatar::Avatar(int radius, QWidget* parent) : QWidget(parent), image_(PNetworkImage::fallbackAsset()) {
  setObjectName(QStringLiteral("Avatar"));
  setFixedSize(radius * 2, radius * 2);
  setCursor(Qt::PointingHandCursor);
}

void Avatar::setUrl(const QString& url) {
  if (url == url_ && !url.isEmpty()) return;
  url_ = url;
  const quint64 generation = ++generation_;
  image_ = QImage(PNetworkImage::fallbackAsset());
  showsDefault_ = true;
  update();
  if (url.isEmpty()) return;
  fetch(this, url, [this, generation](std::optional<QImage> image) {
    if (generation != generation_ || !image || image->isNull()) return;
    image_ = *image;
    showsDefault_ = false;
    update();
  });
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  painter.fillPath(circle, Qt::white);
  painter.setClipPath(circle);
  const QImage scaled =
      image_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  painter.drawImage(QRectF(rect()), scaled);
}

void Avatar::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) emit tapped();
}
