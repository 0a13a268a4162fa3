/*
 * Shows a child widget at a scale and offset changed by fingers or by Ctrl and the wheel. Changes
 * go through setScale and setOffset, which keep both within limits and hand the resulting
 * transform to the host that paints the child. The pointer methods keep a list of the fingers down
 * and a gesture: one finger starts undecided and becomes a pan or is declined, a second makes it a
 * pinch. Claiming a pointer from the router is how this view takes it from a competitor such as a
 * pager.
 */
#include "platform/photo_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/scaled_host.h"

namespace platform {
namespace {

// Within half a pixel of an edge counts as at the edge, so a rounding remainder does not hold back
// a swipe.
constexpr double kEdgeEpsilon = 0.5;

double clampAxis(double offset, double view, double content) {
  // Content smaller than the view is centred; larger content may move until its far edge meets the
  // view's. In a view of 400, content of 200 sits at 100, and content of 1000 ranges from -600 to
  // 0.
  if (content <= view) return (view - content) / 2;
  return std::clamp(offset, view - content, 0.0);
}

}  // namespace

double PhotoViewMath::clampScale(double scale, double minScale, double maxScale) {
  // std::clamp needs its bounds in order, so a maximum below the minimum is raised to it.
  return std::clamp(scale, minScale, std::max(minScale, maxScale));
}

QPointF PhotoViewMath::clampOffset(QPointF offset, QSizeF view, double scale) {
  return {clampAxis(offset.x(), view.width(), view.width() * scale),
          clampAxis(offset.y(), view.height(), view.height() * scale)};
}

QPointF PhotoViewMath::offsetForScale(QPointF offset, double oldScale, double newScale, QPointF focal) {
  if (oldScale <= 0) return offset;
  // Finds the child's point under `focal` and keeps it there: from offset 0, going from scale 1 to
  // 2 around 100 gives 100 - 100 * 2 = -100.
  const QPointF onChild = (focal - offset) / oldScale;
  return focal - onChild * newScale;
}

bool PhotoViewMath::canPanHorizontally(QPointF offset, QSizeF view, double scale, double dx) {
  const double content = view.width() * scale;
  // A view 400 wide at scale 2 has its right edge in view at offset -400: a move left is then
  // refused, a move right allowed.
  if (content <= view.width() + kEdgeEpsilon || dx == 0) return false;
  // A finger moving left shows more of the right side, until the right edge is in view.
  return dx < 0 ? offset.x() > view.width() - content + kEdgeEpsilon : offset.x() < -kEdgeEpsilon;
}

PhotoView::PhotoView(QWidget* child, double minScale, double maxScale, QWidget* parent)
    : QWidget(parent),
      child_(child),
      host_(new ScaledHost(this)),
      minScale_(minScale),
      maxScale_(std::max(minScale, maxScale)),
      scale_(PhotoViewMath::clampScale(1.0, minScale_, maxScale_)) {
  if (child_) {
    child_->setParent(host_->host());
    // setParent() hides a widget, so it has to be shown again.
    child_->show();
  }
  // Promises Qt that each paint covers the whole widget, which the black fill in paintEvent does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  PointerRouter::attach(this, this);
}

PhotoView::~PhotoView() = default;

void PhotoView::resizeEvent(QResizeEvent*) {
  // The child is laid out at the view's size; scale 1 shows it whole.
  host_->setLayoutSize(size());
  if (child_) child_->setGeometry(QRect(QPoint(), size()));
  // The limits depend on the size, so the old offset is clamped anew; this also refreshes the
  // transform.
  setOffset(offset_);
}

void PhotoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  host_->paint(p);
}

void PhotoView::applyTransform() {
  // Owner to host: undo the offset, then the scale.
  QTransform t;
  // QTransform applies the call made last first, so a point is shifted and then scaled. At offset
  // -100 and scale 2, owner point 100 maps to (100 + 100) / 2 = 100.
  t.scale(1 / scale_, 1 / scale_);
  t.translate(-offset_.x(), -offset_.y());
  host_->setOwnerToHost(t);
}

void PhotoView::setOffset(QPointF offset) {
  offset_ = PhotoViewMath::clampOffset(offset, QSizeF(size()), scale_);
  applyTransform();
}

void PhotoView::setScale(double scale, QPointF focal) {
  const double next = PhotoViewMath::clampScale(scale, minScale_, maxScale_);
  const double old = scale_;
  // Uses the scale after clamping; with the requested one, zooming on at a limit would shift the
  // page.
  const QPointF offset = PhotoViewMath::offsetForScale(offset_, old, next, focal);
  scale_ = next;
  setOffset(offset);
  if (old != next) emit scaleChanged(next);
}

bool PhotoView::event(QEvent* event) {
  // The child's buttons take the presses that land on them.
  if (ScaledHost::isMouse(event) && host_->forwardMouse(static_cast<QMouseEvent*>(event))) return true;
  return QWidget::event(event);
}

void PhotoView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    // An ignored wheel event goes on to the parent widget.
    if (!host_->forwardWheel(event)) event->ignore();
    return;
  }
  const double notches = event->angleDelta().y() / 120.0;
  // A wheel notch is 120 units. As a power, equal notches in and out cancel, unless a limit cuts
  // one short.
  setScale(scale_ * std::pow(kWheelZoom, notches), event->position());
  event->accept();
}

QPointF PhotoView::focal() const {
  QPointF sum;
  for (const auto& [id, at] : pointers_) sum += at;
  return pointers_.empty() ? QPointF() : sum / static_cast<double>(pointers_.size());
}

double PhotoView::span() const {
  // Measures the first two fingers only, while focal() averages all of them.
  if (pointers_.size() < 2) return 0;
  const QPointF d = pointers_[0].second - pointers_[1].second;
  return std::hypot(d.x(), d.y());
}

// Takes the pinch's baselines. It runs again whenever a finger joins or leaves with two or more
// down, since the old span and focal point would make the page jump.
void PhotoView::startPinch() {
  gesture_ = Gesture::pinch;
  pinchSpan_ = span();
  pinchScale_ = scale_;
  lastFocal_ = focal();
}

PointerHandler::Role PhotoView::pointerDown(const PointerEvent& event) {
  pointers_.emplace_back(event.pointer, event.position);
  if (pointers_.size() == 1) {
    gesture_ = Gesture::undecided;
    press_ = event.position;
    lastFocal_ = event.position;
  } else {
    // Two fingers zoom the page, whatever the pager would make of them.
    for (const auto& [id, at] : pointers_) PointerRouter::instance().claim(id, this);
    startPinch();
  }
  return Role::competitor;
}

void PhotoView::pointerMove(const PointerEvent& event) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == event.pointer; });
  if (it == pointers_.end()) return;
  it->second = event.position;
  switch (gesture_) {
    case Gesture::undecided: {
      const QPointF travel = event.position - press_;
      // Small travel decides nothing yet, which leaves a tap or another competitor its chance.
      if (std::max(std::abs(travel.x()), std::abs(travel.y())) <= PointerRouter::kTouchSlop) return;
      const QSizeF view(size());
      const bool sideways = std::abs(travel.x()) > std::abs(travel.y());
      // A sideways move needs room left in its own direction, so at the edge it is declined. A
      // vertical one needs only a page taller than the view, even when it is already at the edge.
      const bool canPan = sideways ? PhotoViewMath::canPanHorizontally(offset_, view, scale_, travel.x())
                                   : view.height() * scale_ > view.height() + kEdgeEpsilon;
      if (!canPan) {
        gesture_ = Gesture::declined;  // the pager's swipe, or nothing to pan
        return;
      }
      PointerRouter::instance().claim(event.pointer, this);
      // The claim may not succeed; the gesture then stays undecided and the next move tries again.
      if (!PointerRouter::instance().isClaimedBy(event.pointer, this)) return;
      gesture_ = Gesture::pan;
      // Panning counts from here, so the travel spent on deciding does not make the page leap.
      lastFocal_ = event.position;
      return;
    }
    case Gesture::pan:
      setOffset(offset_ + (event.position - lastFocal_));
      lastFocal_ = event.position;
      return;
    case Gesture::pinch: {
      const QPointF f = focal();
      // Measured against the start of the pinch, not the last move, so errors do not add up: a
      // span going from 100 to 150 at a starting scale of 1 gives 1.5. The guard covers fingers
      // that began on the same spot.
      if (pinchSpan_ > 0) setScale(pinchScale_ * span() / pinchSpan_, f);
      setOffset(offset_ + (f - lastFocal_));  // the fingers also carry the page along
      lastFocal_ = f;
      return;
    }
    case Gesture::none:
    case Gesture::declined:
      return;
  }
}

void PhotoView::removePointer(int pointer) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == pointer; });
  if (it == pointers_.end()) return;
  pointers_.erase(it);
  if (pointers_.size() >= 2) {
    startPinch();
  } else if (pointers_.size() == 1 && gesture_ == Gesture::pinch) {
    // One finger stays: it pans from here.
    gesture_ = Gesture::pan;
    // The last focal point lay between the fingers; panning from there would jump by the distance
    // to this one.
    lastFocal_ = pointers_.front().second;
  } else if (pointers_.empty()) {
    gesture_ = Gesture::none;
  }
}

void PhotoView::pointerUp(const PointerEvent& event) { removePointer(event.pointer); }

void PhotoView::pointerCancel(const PointerEvent& event) { removePointer(event.pointer); }

}  // namespace platform
