/*
 * Turns pointer and wheel input into a layout factor and two scroll offsets. The router's pointer
 * calls keep a list of fingers; from it a gesture is started, updated and ended, and each update
 * either pinches, which changes the factor, or pans, which drives the two touch handlers. A change
 * of factor lays the hidden tree out again and then moves both offsets so that the focal point
 * stays put. The factor at the end of one gesture is the base for the next, so whatever sets the
 * factor outside a gesture must set the base as well.
 */
#include "common/utils/tools/zoom_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "platform/scaled_host.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

// Fingers after the second do not count: with three down, the first two still decide whether this
// is a pinch or a pan.
bool ZoomRules::pinchSpanQualified(const std::vector<QPointF>& pointersInDownOrder) {
  if (pointersInDownOrder.size() < 2) return false;
  const QPointF d = pointersInDownOrder[0] - pointersInDownOrder[1];
  return std::hypot(d.x(), d.y()) >= kPinchSpan;
}

// Divides because a smaller layout box is drawn larger: from base 1.0, spreading the fingers to
// twice their span gives 0.5, drawn at double size. Only the upper end is limited. A scale of 0,
// from fingers on one spot, would divide by zero and keeps the base instead.
double ZoomRules::factorAfterPinch(double baseFactor, double gestureScale) {
  if (gestureScale <= 0) return baseFactor;
  return std::min(baseFactor / gestureScale, kMaxFactor);
}

// From 1.0, one notch gives 1 / 1.1, about 0.91; five notches the other way give about 1.61, which
// is cut to 1.5.
double ZoomRules::factorAfterWheel(double factor, double notches) {
  return std::min(factor / std::pow(kWheelZoom, notches), kMaxFactor);
}

double ZoomRules::focalFactor(double extent, double focal) {
  // At the very top edge nothing above the focal point moves.
  if (focal <= 0) return std::numeric_limits<double>::infinity();
  // For a focal point at 200 of 800 this is 3, so 1 / (3 + 1) is the share of the extent that lies
  // before the focal point.
  return (extent - focal) / focal;
}

double ZoomRules::offsetAfterScale(double offset, double extent, double oldFactor, double newFactor,
                                   double focalFactor) {
  // With extent 800, factor 1 to 0.5 and focal factor 3, the shift is 400 and the offset grows by
  // 100. The content at 200 was under the focal point before (0 + 200 * 1) and still is (100 + 200
  // * 0.5).
  const double shift = extent * oldFactor - extent * newFactor;
  // Also covers an extent of 0, where a positive focal point has the factor -1 and the division
  // would be 0 / 0.
  if (shift == 0) return offset;
  return offset + shift / (focalFactor + 1);
}

// --- touch handler --------------------------------------------------------------

ZoomView::TouchHandler::TouchHandler(platform::ScrollController* controller) : controller_(controller) {}

ZoomView::TouchHandler::~TouchHandler() { cancel(); }

// Cancels an earlier drag first, so at most one runs per handler. Without a controller or a
// position no drag is made, and update, end and cancel then do nothing.
void ZoomView::TouchHandler::start() {
  cancel();
  if (controller_ && controller_->position()) drag_ = controller_->position()->drag();
}

void ZoomView::TouchHandler::update(double delta) {
  if (drag_) drag_->update(delta);
}

void ZoomView::TouchHandler::end(double velocity) {
  if (!drag_) return;
  drag_->end(velocity);
  drag_.reset();
}

void ZoomView::TouchHandler::cancel() {
  if (!drag_) return;
  drag_->cancel();
  drag_.reset();
}

// --- view -------------------------------------------------------------------------

ZoomView::ZoomView(QWidget* child, platform::ScrollController* verticalController, QWidget* parent)
    : QWidget(parent),
      child_(child),
      scaled_(new platform::ScaledHost(this)),
      horizontal_(new platform::SingleChildScrollView(Qt::Horizontal, scaled_->host())),
      verticalController_(verticalController),
      horizontalController_(new platform::ScrollController(this)),
      verticalTouchHandler_(verticalController),
      horizontalTouchHandler_(horizontalController_) {
  // The horizontal scroller moves only by hand, from the view's pans.
  horizontal_->setUserScrollEnabled(false);
  horizontal_->setPhysics(platform::Scrollable::Physics::clamping);
  horizontal_->setChild(child);
  horizontal_->show();
  horizontalController_->attach(horizontal_);
  platform::PointerRouter::attach(this, this);
  layoutHost();
}

// Stops the drags while all members still exist; the handlers' own destructors then find nothing
// left to cancel.
ZoomView::~ZoomView() {
  verticalTouchHandler_.cancel();
  horizontalTouchHandler_.cancel();
}

QWidget* ZoomView::host() const { return scaled_->host(); }

void ZoomView::layoutHost() {
  // The list is laid out in a box of the view's size times the factor, then scaled to the view.
  const double w = width(), h = height();
  // A view of 400 by 800 gets a box of 200 by 400 at factor 0.5, drawn doubled, and one of 600 by
  // 1200 at 1.5, drawn at two thirds.
  const int boxWidth = static_cast<int>(std::lround(w * factor_));
  const int boxHeight = static_cast<int>(std::lround(h * factor_));
  scaled_->setLayoutSize(QSize(boxWidth, boxHeight));
  // Centred in the box, the scroller holds the list at the view's width.
  const int scrollerWidth = std::min(width(), boxWidth);
  // The list keeps the view's width at any factor: at 0.5 a scroller 200 wide shows part of a list
  // 400 wide, which leaves room to pan sideways; at 1.5 the scroller is 400 wide and starts at 100
  // in the box of 600.
  horizontal_->setChildExtent(w);
  horizontal_->setGeometry((boxWidth - scrollerWidth) / 2, 0, scrollerWidth, boxHeight);
  scaled_->setOwnerToHost(QTransform::fromScale(factor_, factor_));
}

void ZoomView::resizeEvent(QResizeEvent*) { layoutHost(); }

void ZoomView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  scaled_->paint(p);
}

void ZoomView::setFocalFactors(QPointF focal) {
  focalPointDistanceFromBottomFactor_ = ZoomRules::focalFactor(height(), focal.y());
  horizontalFocalPointDistanceFromBottomFactor_ = ZoomRules::focalFactor(width(), focal.x());
}

void ZoomView::scale(double newFactor) {
  const double old = factor_;
  // The factor and the layout change before the offsets, so the jumps below act on scrollers
  // already resized.
  factor_ = newFactor;
  layoutHost();
  // Keep the row and the column under the focal point in place.
  if (verticalController_ && verticalController_->hasClients()) {
    const double offset = verticalController_->offset();
    const double to =
        ZoomRules::offsetAfterScale(offset, height(), old, newFactor, focalPointDistanceFromBottomFactor_);
    if (to != offset) verticalController_->jumpTo(to);
  }
  const double offset = horizontalController_->offset();
  const double to =
      ZoomRules::offsetAfterScale(offset, width(), old, newFactor, horizontalFocalPointDistanceFromBottomFactor_);
  if (to != offset) horizontalController_->jumpTo(to);
  if (old != newFactor) emit factorChanged(newFactor);
  update();
}

bool ZoomView::event(QEvent* event) {
  // The child's buttons take the presses that land on them.
  if (platform::ScaledHost::isMouse(event) && scaled_->forwardMouse(static_cast<QMouseEvent*>(event))) return true;
  return QWidget::event(event);
}

void ZoomView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // The desktop's pinch: each notch zooms around the cursor.
    const double notches = event->angleDelta().y() / 120.0;
    // Qt reports 120 per usual wheel notch, and finer wheels give fractions. A purely sideways
    // turn gives 0 and is left to other widgets.
    if (notches == 0) {
      event->ignore();
      return;
    }
    setFocalFactors(event->position());
    // Starts from the current factor and moves the base along with it, so the next pinch continues
    // from the wheel's result.
    baseFactor_ = ZoomRules::factorAfterWheel(factor_, notches);
    scale(baseFactor_);
    event->accept();
    return;
  }
  if (scaled_->forwardWheel(event)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// --- gestures ---------------------------------------------------------------------

std::vector<QPointF> ZoomView::pointersInOrder() const {
  std::vector<QPointF> out;
  out.reserve(pointers_.size());
  for (const auto& [id, position] : pointers_) out.push_back(position);
  return out;
}

QPointF ZoomView::focalPoint() const {
  if (pointers_.empty()) return {};
  QPointF sum;
  for (const auto& [id, position] : pointers_) sum += position;
  return sum / static_cast<double>(pointers_.size());
}

// For two fingers this is half their distance, 50 when they are 100 apart. Only the ratio of two
// spans is used, so the half cancels out.
double ZoomView::span() const {
  // The mean distance of the fingers from their focal point.
  if (pointers_.size() < 2) return 0;
  const QPointF focal = focalPoint();
  double sum = 0;
  for (const auto& [id, position] : pointers_) sum += std::hypot(position.x() - focal.x(), position.y() - focal.y());
  return sum / static_cast<double>(pointers_.size());
}

ZoomView::ScaleDetails ZoomView::details() const {
  ScaleDetails d;
  d.focal = focalPoint();
  d.pointerCount = static_cast<int>(pointers_.size());
  const double s = span();
  // One finger has a span of 0, which gives the neutral scale 1.
  d.scale = initialSpan_ > 0 ? s / initialSpan_ : 1.0;
  return d;
}

// The initial span must be set before details() reads it, so that a gesture begins at scale 1. The
// tracker is emptied so that the velocity comes from this gesture alone.
void ZoomView::startGesture() {
  gestureStarted_ = true;
  initialSpan_ = span();
  lastFocal_ = focalPoint();
  tracker_.reset();
  onScaleStart(details());
}

void ZoomView::endGesture(QPointF velocity) {
  if (!gestureStarted_) return;
  gestureStarted_ = false;
  onScaleEnd(velocity);
}

platform::PointerHandler::Role ZoomView::pointerDown(const platform::PointerEvent& event) {
  pointers_.emplace_back(event.pointer, event.position);
  if (pointers_.size() == 1) {
    pressPosition_ = event.position;
    tapMoved_ = false;
  } else {
    // A second finger rules out a tap until all fingers are up and a new press begins.
    tapMoved_ = true;
  }
  if (gestureStarted_) {
    // Another finger joins: the gesture starts afresh from where the fingers are.
    endGesture({});
    startGesture();
  } else if (pointers_.size() >= 2) {
    // Two fingers belong to the zoom, not to the list.
    for (const auto& [id, position] : pointers_) platform::PointerRouter::instance().claim(id, this);
    startGesture();
  }
  return Role::competitor;
}

void ZoomView::pointerMove(const platform::PointerEvent& event) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == event.pointer; });
  if (it == pointers_.end()) return;
  it->second = event.position;
  const QPointF travel = event.position - pressPosition_;
  const double distance = std::hypot(travel.x(), travel.y());
  if (distance > platform::PointerRouter::kTouchSlop) tapMoved_ = true;
  if (!gestureStarted_) {
    // One finger: what the list does not take as its vertical drag is a free pan.
    if (pointers_.size() == 1 && distance > platform::PointerRouter::kPanSlop) {
      platform::PointerRouter::instance().claim(event.pointer, this);
      // The claim may not succeed, so the gesture starts only if the router now names this view.
      // It starts at the present position, so the distance already travelled is not applied as a
      // jump.
      if (platform::PointerRouter::instance().isClaimedBy(event.pointer, this)) startGesture();
    }
    return;
  }
  const QPointF focal = focalPoint();
  tracker_.addPosition(event.timeMs, focal);
  const QPointF delta = focal - lastFocal_;
  lastFocal_ = focal;
  onScaleUpdate(details(), delta);
}

void ZoomView::pointerUp(const platform::PointerEvent& event) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == event.pointer; });
  if (it == pointers_.end()) return;
  pointers_.erase(it);
  if (gestureStarted_) {
    if (pointers_.empty()) {
      // Records the time of the release as well, so the tracker learns of a rest before the finger
      // was lifted.
      tracker_.addPosition(event.timeMs, lastFocal_);
      endGesture(tracker_.velocity());
    } else {
      // The focal point jumps when a finger leaves: for fingers at x 100 and 300 it goes from 200
      // to 100, which would count as a pan of 100. Ending the gesture stores the factor as the
      // base, and the new one measures from the remaining fingers.
      endGesture({});
      startGesture();
    }
    return;
  }
  if (!pointers_.empty() || tapMoved_) return;
  const QPointF d = event.position - lastTapPosition_;
  // Time and distance are taken between the two releases: taps lifted at 1000 and 1250 ms make a
  // double tap. The mark is then cleared, so a third tap counts as a first one.
  if (lastTapMs_ >= 0 && event.timeMs - lastTapMs_ <= ZoomRules::kDoubleTapMs &&
      std::hypot(d.x(), d.y()) <= ZoomRules::kDoubleTapSlop) {
    lastTapMs_ = -1;
    onDoubleTap();
    return;
  }
  lastTapMs_ = event.timeMs;
  lastTapPosition_ = event.position;
}

// A cancelled finger also voids an earlier tap, and the gesture ends without velocity.
void ZoomView::pointerCancel(const platform::PointerEvent& event) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == event.pointer; });
  if (it == pointers_.end()) return;
  pointers_.erase(it);
  lastTapMs_ = -1;
  if (!gestureStarted_) return;
  endGesture({});
  if (!pointers_.empty()) startGesture();
}

// Two fingers closer than the pinch span pan like one; a qualified pinch starts no drags.
void ZoomView::onScaleStart(const ScaleDetails& d) {
  if (d.pointerCount > 1 && ZoomRules::pinchSpanQualified(pointersInOrder())) {
    setFocalFactors(d.focal);
    return;
  }
  // A pan: both scrollers follow the fingers.
  verticalTouchHandler_.start();
  horizontalTouchHandler_.start();
}

void ZoomView::onScaleUpdate(const ScaleDetails& d, QPointF focalDelta) {
  // Decided anew on each update, so a pan turns into a pinch once the fingers are far enough
  // apart. The drags cancelled then are not restarted within the gesture; if the fingers close in
  // again, the handlers ignore the updates.
  if (d.pointerCount > 1 && ZoomRules::pinchSpanQualified(pointersInOrder())) {
    if (!pinching_) {
      verticalTouchHandler_.cancel();
      horizontalTouchHandler_.cancel();
      pinching_ = true;
    }
    setFocalFactors(d.focal);
    // The scale is relative to the start of the gesture, hence the base and not the current
    // factor: scales 1.1 and then 1.2 from base 1.0 end at about 0.83, where compounding would
    // give 0.76.
    scale(ZoomRules::factorAfterPinch(baseFactor_, d.scale));
    return;
  }
  pinching_ = false;
  // In layout coordinates the content moves by the finger's travel times the factor,
  // which on the screen is the finger's travel.
  verticalTouchHandler_.update(focalDelta.y() * factor_);
  horizontalTouchHandler_.update(focalDelta.x() * factor_);
}

// After a pinch no drag is running, so the velocities have an effect only after a pan.
void ZoomView::onScaleEnd(QPointF velocity) {
  pinching_ = false;
  baseFactor_ = factor_;
  verticalTouchHandler_.end(velocity.y() * factor_);
  horizontalTouchHandler_.end(velocity.x() * factor_);
}

void ZoomView::onDoubleTap() {
  if (factor_ == 1.0) return;
  // The base is reset too, or the next pinch would start from the old zoom. The focal factors are
  // still those last set by a pinch or the wheel.
  baseFactor_ = 1.0;
  scale(1.0);
}
