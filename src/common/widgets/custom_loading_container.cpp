/*
 * Covers its area with a blurred and dimmed picture of the window, and grows a card with a message
 * and a turning ring over it. The backdrop child paints the picture and the card, while the ring
 * is a widget of its own above it. Both take their place from cardRect() and cardScale(), and a
 * tick of the grow animation updates them together. Showing the overlay, or resizing it later,
 * takes a new picture, during which the overlay keeps itself out of view.
 */
#include "common/widgets/custom_loading_container.h"
#include "common/widgets/custom_loading_container_style.h"

#include "common/values/styles.h"
#include "platform/animation_controller.h"
#include "platform/blur.h"
#include "platform/clock.h"
#include "platform/easing.h"
#include "platform/page_layers.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using namespace loading_container_style;

QFont messageFont() {
  QFont font;
  font.setPixelSize(CustomLoadingContainer::kFontSize);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

// --- GradientRing --------------------------------------------------------------------------

GradientRing::GradientRing(QWidget* parent) : QWidget(parent), startMs_(platform::Clock::monotonicMs()) {
  setObjectName(QStringLiteral("GradientRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(kSide, kSide);
  connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// The fraction of the current turn, from the time since construction, so missed frames do not slow
// the ring.
double GradientRing::turn() const {
  const qint64 elapsed = platform::Clock::monotonicMs() - startMs_;
  return static_cast<double>(elapsed % kTurnMs) / kTurnMs;
}

QImage GradientRing::picture(QSize logicalSize, qreal devicePixelRatio) {
  // The image is made in device pixels and carries the ratio, so the painting below can use
  // logical units and stay sharp.
  const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(devicePixelRatio);
  // placeRing() can give the ring a side of 0, and a painter cannot start on an empty image.
  if (logicalSize.isEmpty()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(logicalSize.width(), logicalSize.height());
  const double scale = side / kSide;  // a ring drawn smaller (while its card grows) keeps its look
  // Leaves 3 on each side at full size for the part of the stroke that lies outside the circle.
  const double diameter = side - 6 * scale;
  const QPointF centre(logicalSize.width() / 2.0, logicalSize.height() / 2.0);
  const QRectF circle(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
  // The sweep runs clockwise from the right over the whole circle; Qt's runs the other way.
  QConicalGradient sweep(centre, 0);
  // The colours mirror each other around 0.5, so the sweep looks the same in either direction and
  // needs no reversing.
  sweep.setColorAt(0.0, kAccentBlue);
  sweep.setColorAt(0.5, kPaleBlue);
  sweep.setColorAt(1.0, kAccentBlue);
  QPen pen(QBrush(sweep), kStroke * scale, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  painter.drawArc(circle, 90 * 16, -270 * 16);  // from the top, three quarters clockwise
  return image;
}

void GradientRing::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  // The picture is kept between frames and only rotated; it is drawn anew when the size or the
  // screen's pixel ratio changes, as happens while the card grows.
  if (picture_.size() != (QSizeF(size()) * ratio).toSize() || picture_.devicePixelRatio() != ratio) {
    picture_ = picture(size(), ratio);
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Moves the origin to the centre for the rotation and back again, or the picture would swing
  // around its corner.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(turn() * 360.0);
  painter.translate(-width() / 2.0, -height() / 2.0);
  painter.drawImage(QPointF(0, 0), picture_);
}

void GradientRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  frames_.start(platform::Clock::timerMs(kFrameMs));
}

void GradientRing::hideEvent(QHideEvent* event) {
  frames_.stop();
  QWidget::hideEvent(event);
}

// --- CustomLoadingContainer ----------------------------------------------------------------

// Paints the blurred, dimmed picture of the window and the card with the message;
// it fills the overlay, so the overlay takes every pointer.
class LoadingBackdrop : public QWidget {
 public:
  explicit LoadingBackdrop(CustomLoadingContainer* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("LoadingBackdrop"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The grab in captureBeneath() paints this child too; without the early return the old picture
    // and the card would be blurred into the new one.
    if (owner_->capturing_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // There is no picture before the first capture, or when the overlay is itself the window; then
    // only the dimming is painted.
    if (!owner_->beneath_.isNull()) painter.drawImage(QPointF(0, 0), owner_->beneath_);
    painter.fillRect(rect(), kDim);

    const double scale = owner_->cardScale();
    if (scale <= 0) return;
    const QRectF card(owner_->cardRect());
    // Scales about the card's centre, so the card grows from its middle and not from the overlay's
    // corner.
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    for (int i = kShadowBlur; i > 0; --i) {
      // A soft shadow: rings of faint black widening under the card.
      QPainterPath ring;
      // Wider rings come first and the narrower ones add to them, so the shadow darkens towards
      // the card. The shift of 2 drops it: for i = 3 the ring reaches 3 to the sides, 1 above and
      // 5 below.
      ring.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kCardRadius + i, kCardRadius + i);
      painter.fillPath(ring, kShadowRing);
    }
    painter.fillPath(shape, kCard);
    painter.setFont(messageFont());
    painter.setPen(kText);
    // These offsets must match the height summed up in cardRect(), or the message leaves its place
    // under the ring.
    const QRectF textBox(card.left(),
                         card.top() + kCardPadding + GradientRing::kSide + CustomLoadingContainer::kTextGap,
                         card.width(), TextMetrics::lineHeight(messageFont()));
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, owner_->text());
  }

 private:
  CustomLoadingContainer* owner_;
};

CustomLoadingContainer::CustomLoadingContainer(const QString& text, QWidget* parent)
    : QWidget(parent),
      text_(text),
      backdrop_(new LoadingBackdrop(this)),
      ring_(new GradientRing(this)),
      grow_(new platform::AnimationController(this, kGrowMs)) {
  setObjectName(QStringLiteral("CustomLoadingContainer"));
  setAccessibleName(text_);
  // The ring turns over the card that the backdrop paints.
  platform::PageLayers::place(ring_, platform::PageLayer::chrome);
  // Ring and card move in the same tick, so the ring does not drift from the card.
  connect(grow_, &platform::AnimationController::valueChanged, this, [this] {
    placeRing();
    backdrop_->update();
  });
  grow_->forward();  // started at once, as the overlay is made
  placeRing();
}

double CustomLoadingContainer::cardScale() const {
  // This curve runs past 1 before it settles, so the card is briefly larger than its full size.
  return platform::ease(platform::Curve::easeOutBack, grow_->value());
}

QRect CustomLoadingContainer::cardRect() const {
  const QFontMetrics metrics(messageFont());
  // The wider of ring and message decides, so a short message still leaves room for the ring.
  const int width = std::max(GradientRing::kSide, metrics.horizontalAdvance(text_)) + 2 * kCardPadding;
  const int height = 2 * kCardPadding + GradientRing::kSide + kTextGap + TextMetrics::lineHeight(messageFont());
  return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

void CustomLoadingContainer::placeRing() {
  const double scale = cardScale();
  const QRectF card(cardRect());
  // Where the ring sits in the card at full size, then scaled about the card's centre like the card.
  const QPointF full(card.center().x(), card.top() + kCardPadding + GradientRing::kSide / 2.0);
  // A ring centre 20 above the card's centre at full size lies 10 above it at scale 0.5, which
  // matches the scaling in the backdrop's painting.
  const QPointF centre = card.center() + (full - card.center()) * scale;
  const int side = static_cast<int>(std::lround(GradientRing::kSide * scale));
  // At the start of the growth the side rounds to 0 and the ring stays hidden.
  ring_->setVisible(side > 0);
  ring_->setGeometry(static_cast<int>(std::lround(centre.x() - side / 2.0)),
                     static_cast<int>(std::lround(centre.y() - side / 2.0)), side, side);
}

void CustomLoadingContainer::resizeEvent(QResizeEvent*) {
  backdrop_->setGeometry(rect());
  placeRing();
  // Before the first show there is nothing to capture; showEvent() does it then.
  if (shownOnce_) captureBeneath();
}

void CustomLoadingContainer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shownOnce_ = true;
  captureBeneath();
}

void CustomLoadingContainer::captureBeneath() {
  // What lies beneath cannot be blurred live by widgets: take a picture of the window
  // without the overlay and blur that.
  QWidget* top = window();
  // An overlay that is its own window has nothing beneath it to grab.
  if (!top || top == this || !isVisible()) return;
  capturing_ = true;
  // The ring is a separate widget and does not look at capturing_, so it has to be hidden for the
  // grab.
  ring_->hide();
  // Grabs exactly the part under the overlay, so the backdrop can draw it at its own origin.
  const QImage shot = top->grab(QRect(mapTo(top, QPoint(0, 0)), size())).toImage();
  // Shown again only if the card has begun to grow, the state placeRing() left it in.
  ring_->setVisible(cardScale() > 0 && ring_->width() > 0);
  capturing_ = false;
  // The blur works on device pixels: at a ratio of 2 the sigma is doubled to look equally soft.
  beneath_ = platform::gaussianBlur(shot, kBlurSigma * shot.devicePixelRatio());
  beneath_.setDevicePixelRatio(shot.devicePixelRatio());
  backdrop_->update();
}
