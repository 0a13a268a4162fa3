#include "common/widgets/p_network_image.h"

#include <QPainter>

#include <cmath>

#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"

// The larger of the two ratios fills the box, and the overflow is cut equally from both sides. A
// 300 by 400 image in a 150 by 170 box has ratios 0.5 and 0.425, so 0.5 wins and the cut is 300 by
// 340, starting at y 30.
void paintCover(QPainter& painter, const QRectF& box, const QImage& image) {
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF source = image.size();
  const double scale = std::max(box.width() / source.width(), box.height() / source.height());
  const QSizeF shown(box.width() / scale, box.height() / scale);
  const QRectF cut(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
  painter.save();
  // Pictures decoded for their box come within a pixel of it: smoothing a scale
  // that close to 1 changes nothing one can see and costs a resample of every pixel.
  const double devicePixels = box.width() * painter.device()->devicePixelRatioF() / cut.width();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(devicePixels - 1) > 0.02);
  painter.drawImage(box, image, cut);
  painter.restore();
}

const QString& PNetworkImage::fallbackAsset() {
  static const QString path = QStringLiteral(":/assets/images/noface.jpg");
  return path;
}

PNetworkImage::PNetworkImage(QString bookCover, QWidget* parent, Fallback fallback)
    : QWidget(parent),
      bookCover_(std::move(bookCover)),
      fallback_(fallback),
      picture_(this, bookCover_, [this](bool ok) { finish(ok); }),
      progress_(new CircularProgress(this)) {
  setFixedSize(kWidth, kHeight);
  // A memory hit runs finish() inside this call, so progress_ must exist by now. Nobody can have
  // connected to stateChanged yet, so a creator has to read state() as well.
  picture_.fit(size());  // from memory at once, else the view follows the fetch
}

void PNetworkImage::finish(bool ok) {
  state_ = ok ? State::loaded : State::failed;
  if (ok) {
    image_ = picture_.image();
  } else if (fallback_ == Fallback::noFace) {
    image_ = QImage(fallbackAsset());
  }
  progress_->hide();
  update();
  emit stateChanged(state_);
}

void PNetworkImage::resizeEvent(QResizeEvent*) {
  progress_->move((width() - progress_->width()) / 2, (height() - progress_->height()) / 2);
  picture_.fit(size());
}

void PNetworkImage::paintEvent(QPaintEvent*) {
  if (state_ == State::loading) return;
  QPainter p(this);
  if (state_ == State::failed && fallback_ == Fallback::brokenImage) {
    MaterialIcon::paint(p, rect(), QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), 40);
    return;
  }
  paintCover(p, rect(), image_);
}
