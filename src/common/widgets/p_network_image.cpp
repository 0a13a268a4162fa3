#include "common/widgets/p_network_image.h"

#include <QPainter>
#include <QPointer>

#include "common/widgets/circular_progress.h"
#include "common/widgets/network_image_loader.h"

void paintCover(QPainter& painter, const QRectF& box, const QImage& image) {
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF source = image.size();
  const double scale = std::max(box.width() / source.width(), box.height() / source.height());
  const QSizeF shown(box.width() / scale, box.height() / scale);
  const QRectF cut(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(box, image, cut);
  painter.restore();
}

const QString& PNetworkImage::fallbackAsset() {
  static const QString path = QStringLiteral(":/assets/images/noface.jpg");
  return path;
}

PNetworkImage::PNetworkImage(QString bookCover, QWidget* parent)
    : QWidget(parent), bookCover_(std::move(bookCover)), progress_(new CircularProgress(this)) {
  setFixedSize(kWidth, kHeight);
  if (auto image = NetworkImageLoader::instance().cached(bookCover_)) {
    finish(std::move(image));
  } else {
    load();  // not awaited: the view follows it
  }
}

QCoro::Task<> PNetworkImage::load() {
  QPointer<PNetworkImage> self(this);
  const QString address = bookCover_;
  std::optional<QImage> image = co_await NetworkImageLoader::instance().load(address);
  if (self) self->finish(std::move(image));
}

void PNetworkImage::finish(std::optional<QImage> image) {
  state_ = image ? State::loaded : State::failed;
  image_ = image ? std::move(*image) : QImage(fallbackAsset());
  progress_->hide();
  update();
  emit stateChanged(state_);
}

void PNetworkImage::resizeEvent(QResizeEvent*) {
  progress_->move((width() - progress_->width()) / 2, (height() - progress_->height()) / 2);
}

void PNetworkImage::paintEvent(QPaintEvent*) {
  if (state_ == State::loading) return;
  QPainter p(this);
  paintCover(p, rect(), image_);
}
