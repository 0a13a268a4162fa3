/*
 * Computes and paints a card growing into a page, and the way back. The animation controller's
 * value drives it: each change requests a repaint, and painting turns the current value into a
 * rectangle, a corner radius and opacities for two pictures prepared beforehand. open() runs the
 * value forward, close() runs it back from 1, and the controller's end is passed on as finished().
 */
#include "platform/container_transform.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/animation_controller.h"
#include "platform/easing.h"
#include "platform/page_layers.h"

namespace platform {

ContainerTransformFrame containerTransformFrame(const QRectF& closed, const QRectF& open, double closedRadius,
                                                double openRadius, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double p = ease(Curve::fastOutSlowIn, t);
  const auto mix = [p](double a, double b) { return a + (b - a) * p; };
  ContainerTransformFrame f;
  f.rect = QRectF(QPointF(mix(closed.left(), open.left()), mix(closed.top(), open.top())),
                  QPointF(mix(closed.right(), open.right()), mix(closed.bottom(), open.bottom())));
  f.radius = mix(closedRadius, openRadius);
  f.closedOpacity = 1.0;
  // Uses the linear t, not the eased p: at t = 0.15 the page is half opaque, and from 0.3 on fully
  // so. The card stays opaque beneath it throughout.
  f.openOpacity = std::clamp(t / 0.3, 0.0, 1.0);
  return f;
}

ContainerTransition::ContainerTransition(QWidget* parent, QRectF closedRect, QPixmap closedFace, QPixmap openFace,
                                         double closedRadius, int durationMs)
    : QWidget(parent),
      closedRect_(closedRect),
      closedFace_(std::move(closedFace)),
      openFace_(std::move(openFace)),
      closedRadius_(closedRadius),
      animation_(new AnimationController(this, durationMs)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (parent) {
    // The overlay's origin is the parent's own, so closedRect_ has to be in the parent's
    // coordinates.
    setGeometry(parent->rect());
    // Over the pages of its parent, also over one pushed while it runs.
    PageLayers::place(this, PageLayer::sheet);
  }
  connect(animation_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  connect(animation_, &AnimationController::ended, this, &ContainerTransition::finished);
}

ContainerTransition::~ContainerTransition() {
  // Gone mid-run (its window closed): the controller, deleted after this object's own
  // parts, ends its run as it goes, which must not reach a transition no longer there.
  disconnect(animation_, nullptr, this, nullptr);
}

void ContainerTransition::setBackdrop(QPixmap backdrop) {
  backdrop_ = std::move(backdrop);
  update();
}

void ContainerTransition::open() {
  show();
  animation_->forward();
}

void ContainerTransition::close() {
  // Set before show(), so that the first frame painted is the full page and the reverse run starts
  // from there.
  animation_->setValue(1.0);
  show();
  animation_->reverse();
}

double ContainerTransition::progress() const { return animation_->value(); }

void ContainerTransition::paintEvent(QPaintEvent*) {
  // The open end is this widget's whole area with square corners, read anew for each frame.
  const ContainerTransformFrame f = containerTransformFrame(closedRect_, rect(), closedRadius_, 0, animation_->value());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The backdrop is drawn before the clip is set, which would otherwise confine it to the moving
  // container.
  if (!backdrop_.isNull()) p.drawPixmap(QRectF(rect()), backdrop_, backdrop_.rect());
  QPainterPath clip;
  clip.addRoundedRect(f.rect, f.radius, f.radius);
  p.setClipPath(clip);
  // White lies behind both pictures and shows wherever they are transparent.
  p.fillRect(f.rect, Qt::white);
  p.setOpacity(f.closedOpacity);
  p.drawPixmap(f.rect, closedFace_, closedFace_.rect());
  p.setOpacity(f.openOpacity);
  p.drawPixmap(f.rect, openFace_, openFace_.rect());
}

}  // namespace platform
