/*
 * Turns finger presses, hand-held drags, wheel steps, code-driven moves and flings into one offset
 * along an axis, and reports the scrolls to listeners. The sources share activity_, which says
 * what drives the offset now. Their moves go through setPixels, which applies the bounds, lays
 * out, then notifies. A released drag passes from endDrag to goBallistic, which either rests in
 * goIdle or hands a simulation to motion_, whose values come back to setPixels.
 */
#include "platform/scrollable.h"

#include <QResizeEvent>
#include <QWheelEvent>

#include <QCoro/QCoroSignal>

#include <cmath>

#include "platform/animation_controller.h"
#include "platform/simulation.h"

namespace platform {
namespace {

constexpr double kBigBound = 1e12;

// Slows down inside the range; past a bound, springs back to it.
class BouncingSimulation : public Simulation {
 public:
  BouncingSimulation(double start, double velocity, double minExtent, double maxExtent)
      : friction_(Scrollable::kFlingDrag, start, velocity) {
    const double bound = velocity < 0 ? minExtent : maxExtent;
    // Started outside the range, the whole run is the spring, from time 0 on.
    if (start < minExtent || start > maxExtent) {
      springStart_ = 0;
      spring_.emplace(scrollSpring(), start, start < minExtent ? minExtent : maxExtent, velocity, 0.5, 5.0);
      return;
    }
    // When does the slowing fling cross the bound it flies to?
    const double arg = 1 - (bound - start) * Scrollable::kFlingDrag / velocity;
    // From 900 at 600 px/s towards a bound at 1000, arg is 1 - 100 * 3 / 600 = 0.5, so the
    // crossing comes after -ln(0.5) / 3 = 0.23 s and the spring takes over the speed left there.
    // With arg at or below 0 the fling stops short of the bound and needs no spring.
    if (velocity != 0 && arg > 0 && arg < 1) {
      springStart_ = -std::log(arg) / Scrollable::kFlingDrag;
      spring_.emplace(scrollSpring(), bound, bound, friction_.dx(springStart_), 0.5, 5.0);
    }
  }
  double x(double t) const override {
    if (spring_ && t >= springStart_) return spring_->x(t - springStart_);
    return friction_.x(t);
  }
  double dx(double t) const override {
    if (spring_ && t >= springStart_) return spring_->dx(t - springStart_);
    return friction_.dx(t);
  }
  // While a spring is still to come the friction phase never counts as done, or the run could end
  // before the bound.
  bool isDone(double t) const override {
    if (spring_ && t >= springStart_) return spring_->isDone(t - springStart_);
    return !spring_ && friction_.isDone(t);
  }

 private:
  FrictionSimulation friction_;
  std::optional<SpringSimulation> spring_;
  double springStart_ = 0;
};

}  // namespace

// The caller owns the drag and the view keeps a raw pointer to it, so either may go first: view_
// clears itself, and the destructor clears handDrag_.
class HandDrag : public Drag {
 public:
  HandDrag(Scrollable* view, std::function<void()> onDisposed) : view_(view), onDisposed_(std::move(onDisposed)) {}
  ~HandDrag() override {
    if (view_ && !ended_) view_->endDrag(0);
    if (view_ && view_->handDrag_ == this) view_->handDrag_ = nullptr;
    if (onDisposed_) onDisposed_();
  }
  void update(double fingerDelta) override {
    if (!view_ || ended_) return;
    view_->dragBy(fingerDelta);
  }
  void end(double fingerVelocity) override {
    if (!view_ || ended_) return;
    ended_ = true;
    view_->endDrag(fingerVelocity);
  }
  void cancel() override { end(0); }
  // Ends the drag without calling endDrag, so a replaced one can no longer move or release the
  // view; its onDisposed_ still runs.
  void detach() { ended_ = true; }

 private:
  QPointer<Scrollable> view_;
  std::function<void()> onDisposed_;
  bool ended_ = false;
};

Scrollable::Scrollable(Qt::Orientation axis, QWidget* parent)
    : QWidget(parent), axis_(axis), motion_(new AnimationController(this, 0, -kBigBound, kBigBound)) {
  PointerRouter::attach(this, this);
  ScrollNotifications::markBoundary(this);
  connect(motion_, &AnimationController::valueChanged, this, [this](double v) {
    if (switching_ || (activity_ != Activity::ballistic && activity_ != Activity::animate)) return;
    const double refused = setPixels(v, std::nullopt);
    if (refused != 0 && physics_ == Physics::clamping) motion_->stop();  // hit a bound: the fling is over
  });
  connect(motion_, &AnimationController::ended, this, [this] {
    if (switching_ || (activity_ != Activity::ballistic && activity_ != Activity::animate)) return;
    const bool outside = pixels_ < minScrollExtent() || pixels_ > maxScrollExtent_;
    // Under bouncing physics an animation may finish past a bound; a run at speed 0 springs it
    // back before the scroll ends.
    if (outside && activity_ == Activity::animate) {
      goBallistic(0, std::nullopt);
      return;
    }
    goIdle(std::nullopt);
  });
}

Scrollable::~Scrollable() {
  if (handDrag_) handDrag_->detach();
}

double Scrollable::viewportExtent() const { return axis_ == Qt::Vertical ? height() : width(); }

ScrollMetrics Scrollable::metrics() const {
  return {axis_, pixels_, minScrollExtent(), maxScrollExtent_, viewportExtent()};
}

// Only a finger sets dragging_, so a hand drag goes on. endDrag also forgets the finger until its
// next press.
void Scrollable::setUserScrollEnabled(bool enabled) {
  userScrollEnabled_ = enabled;
  if (!enabled && dragging_) endDrag(0);
}

// Never below 0, because std::clamp needs an upper bound no lower than minScrollExtent().
void Scrollable::setScrollRange(double maxScrollExtent) { maxScrollExtent_ = std::max(0.0, maxScrollExtent); }

// A call made during a layout is dropped, not queued. Only a resting offset is pulled into the
// range, as a drag or spring may hold it outside: at 900 with a new maximum of 400, it becomes 400
// and the content is laid out again.
void Scrollable::relayout() {
  if (laying_) return;
  laying_ = true;
  layoutContent();
  if (activity_ == Activity::idle) {
    // The content shrank under a resting view: stand at the new end, without a scroll.
    const double clamped = std::clamp(pixels_, minScrollExtent(), maxScrollExtent_);
    if (clamped != pixels_) {
      pixels_ = clamped;
      layoutContent();
    }
  }
  laying_ = false;
}

// Called from inside layoutContent, this changes only pixels_, because the nested relayout returns
// at once.
void Scrollable::correctPixels(double pixels) {
  if (pixels == pixels_) return;
  pixels_ = pixels;
  relayout();
}

void Scrollable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void Scrollable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt tells no hidden widget that a child's hint changed (no LayoutRequest reaches it):
  // what changed while the page lay under another is measured as it comes back.
  relayout();
}

double Scrollable::clampForPhysics(double proposed) const {
  if (physics_ == Physics::bouncing) return proposed;
  return std::clamp(proposed, minScrollExtent(), maxScrollExtent_);
}

void Scrollable::notify(ScrollNotification::Kind kind, double scrollDelta, double overscroll,
                        std::optional<double> dragDelta, std::optional<double> dragEndVelocity) {
  ScrollNotification n;
  n.kind = kind;
  n.metrics = metrics();
  n.scrollDelta = scrollDelta;
  n.overscroll = overscroll;
  n.dragDelta = dragDelta;
  n.dragEndVelocity = dragEndVelocity;
  n.direction = userDirection_;
  ScrollNotifications::dispatch(this, n);
}

// Layout comes first, so listeners read metrics that match the new offset. Under clamping with a
// maximum of 1000, a move from 980 to 1030 lands at 1000, reports an update of 20 and an
// overscroll of 30, and returns 30.
double Scrollable::setPixels(double newPixels, std::optional<double> dragDelta) {
  const double landed = clampForPhysics(newPixels);
  const double refused = newPixels - landed;
  if (landed != pixels_) {
    const double old = pixels_;
    pixels_ = landed;
    relayout();
    emit scrolled(pixels_);
    notify(ScrollNotification::Kind::update, pixels_ - old, 0, dragDelta);
  }
  if (refused != 0) notify(ScrollNotification::Kind::overscroll, 0, refused, dragDelta);
  return refused;
}

void Scrollable::setUserDirection(ScrollDirection direction) {
  if (direction == userDirection_) return;
  userDirection_ = direction;
  notify(ScrollNotification::Kind::userScroll);
}

// Sends start only from rest: a hand drag that takes over a fling carries on the same scroll for
// listeners.
void Scrollable::beginScroll(Activity activity, std::optional<double> dragDelta) {
  const bool wasIdle = activity_ == Activity::idle;
  stopMotion();
  activity_ = activity;
  if (wasIdle) notify(ScrollNotification::Kind::start, 0, 0, dragDelta);
}

void Scrollable::stopMotion() {
  // Replacing a run must not settle it as if it had ended by itself.
  switching_ = true;
  motion_->stop();
  // Drags move pixels_ without the controller, so its value is brought up to date before the next
  // run.
  motion_->setValue(pixels_);
  switching_ = false;
}

// Under bouncing physics the target may lie outside; the jump then ends first, and the way back is
// a second scroll.
void Scrollable::jumpTo(double target) {
  beginScroll(Activity::animate, std::nullopt);
  setPixels(target, std::nullopt);
  goIdle(std::nullopt);
  if (pixels_ < minScrollExtent() || pixels_ > maxScrollExtent_) goBallistic(0, std::nullopt);
}

void Scrollable::animateTo(double target, int durationMs, Curve curve) {
  if (durationMs <= 0) {
    jumpTo(target);
    return;
  }
  beginScroll(Activity::animate, std::nullopt);
  stopMotion();
  motion_->animateTo(target, durationMs, curve);
}

std::unique_ptr<Drag> Scrollable::drag(std::function<void()> onDisposed) {
  if (handDrag_) handDrag_->detach();
  auto d = std::make_unique<HandDrag>(this, std::move(onDisposed));
  handDrag_ = d.get();
  beginScroll(Activity::drag, 0.0);
  return d;
}

void Scrollable::dragBy(double fingerDelta) {
  // A jump or wheel step during the drag leaves the view idle; the next finger move starts
  // dragging again.
  if (activity_ != Activity::drag) beginScroll(Activity::drag, 0.0);
  if (fingerDelta == 0) return;
  double delta = -fingerDelta;  // a finger moving down pulls the content towards its start
  setUserDirection(delta < 0 ? ScrollDirection::forward : ScrollDirection::reverse);
  if (physics_ == Physics::bouncing) {
    // Past a bound the content resists more the further it is pulled.
    const double over = pixels_ < minScrollExtent()  ? minScrollExtent() - pixels_
                        : pixels_ > maxScrollExtent_ ? pixels_ - maxScrollExtent_
                                                     : 0.0;
    const bool outward = (pixels_ <= minScrollExtent() && delta < 0) || (pixels_ >= maxScrollExtent_ && delta > 0);
    if (outward) {
      // At the bound the content follows at 0.52 of the finger's travel. Pulled 150 px out in a
      // 600 px viewport, the factor is 0.52 * 0.75 * 0.75 = 0.29, and a full viewport out it is 0.
      // Moves back inwards are not slowed.
      const double fraction = std::min(1.0, over / std::max(1.0, viewportExtent()));
      delta *= 0.52 * (1 - fraction) * (1 - fraction);
    }
  }
  setPixels(pixels_ + delta, fingerDelta);
}

void Scrollable::endDrag(double fingerVelocity) {
  dragging_ = false;
  pointer_.reset();
  if (activity_ != Activity::drag) return;
  goBallistic(-fingerVelocity, fingerVelocity);
}

// Without a simulation the end notification comes at once and carries the release speed; a fling
// ends later, through motion_, without it.
void Scrollable::goBallistic(double velocity, std::optional<double> dragEndVelocity) {
  std::unique_ptr<Simulation> simulation = ballisticSimulation(velocity);
  if (!simulation) {
    goIdle(dragEndVelocity);
    return;
  }
  if (activity_ == Activity::idle) notify(ScrollNotification::Kind::start);
  stopMotion();
  activity_ = Activity::ballistic;
  motion_->animateWith(std::move(simulation));
}

// activity_ changes before anyone is told, so listeners already see the view at rest. The early
// return keeps a second end from being sent.
void Scrollable::goIdle(std::optional<double> dragEndVelocity) {
  if (activity_ == Activity::idle) return;
  activity_ = Activity::idle;
  setUserDirection(ScrollDirection::idle);
  notify(ScrollNotification::Kind::end, 0, 0, std::nullopt, dragEndVelocity);
  emit becameIdle();
}

// Null means rest here. Bouncing gives a run even at speed 0 when the offset is outside, which
// brings it back; clamping gives none at a bound when the speed points outwards.
std::unique_ptr<Simulation> Scrollable::ballisticSimulation(double velocity) const {
  const bool outside = pixels_ < minScrollExtent() || pixels_ > maxScrollExtent_;
  if (physics_ == Physics::bouncing) {
    if (!outside && std::abs(velocity) < VelocityTracker::kMinFlingVelocity) return nullptr;
    return std::make_unique<BouncingSimulation>(pixels_, velocity, minScrollExtent(), maxScrollExtent_);
  }
  if (outside || std::abs(velocity) < VelocityTracker::kMinFlingVelocity) return nullptr;
  if ((velocity < 0 && pixels_ <= minScrollExtent()) || (velocity > 0 && pixels_ >= maxScrollExtent_)) return nullptr;
  return std::make_unique<FrictionSimulation>(kFlingDrag, pixels_, velocity);
}

PointerHandler::Role Scrollable::pointerDown(const PointerEvent& event) {
  if (!userScrollEnabled_ || pointer_) return Role::none;
  if (activity_ == Activity::ballistic || activity_ == Activity::animate) {
    // A touch catches a moving list where it is.
    stopMotion();
    goIdle(std::nullopt);
  }
  pointer_ = event.pointer;
  pressPosition_ = event.position;
  dragging_ = false;
  tracker_.reset();
  tracker_.addPosition(event.timeMs, event.position);
  return Role::competitor;
}

void Scrollable::pointerMove(const PointerEvent& event) {
  if (!pointer_ || event.pointer != *pointer_) return;
  tracker_.addPosition(event.timeMs, event.position);
  if (!userScrollEnabled_) {
    pressPosition_ = event.position;  // once enabled again, the slop counts from here
    return;
  }
  if (!dragging_) {
    const double travel = along(event.position - pressPosition_);
    const bool canScroll = alwaysScrollable_ || maxScrollExtent_ > 0;
    // Content that fits makes no claim unless alwaysScrollable_ is set, leaving the finger to
    // others.
    if (std::abs(travel) < touchSlop_ || !canScroll) return;
    PointerRouter::instance().claim(event.pointer, this);
    if (!PointerRouter::instance().isClaimedBy(event.pointer, this)) return;
    dragging_ = true;
    beginScroll(Activity::drag, 0.0);
    // The drag begins where the slop ran out.
    dragBy(travel - std::copysign(touchSlop_, travel));
    return;
  }
  dragBy(along(event.delta));
}

void Scrollable::pointerUp(const PointerEvent& event) {
  if (!pointer_ || event.pointer != *pointer_) return;
  tracker_.addPosition(event.timeMs, event.position);
  if (dragging_) {
    endDrag(along(tracker_.velocity()));
    return;
  }
  pointer_.reset();
  // The press may have stopped a spring past the bound; with no drag to end, the release sends it
  // back.
  if (pixels_ < minScrollExtent() || pixels_ > maxScrollExtent_) goBallistic(0, std::nullopt);
}

void Scrollable::pointerCancel(const PointerEvent& event) {
  if (!pointer_ || event.pointer != *pointer_) return;
  if (dragging_) {
    endDrag(0);
    return;
  }
  pointer_.reset();
}

void Scrollable::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // Qt counts 120 units to a notch, so 120 lowers the offset by 50 px and 30 by 12.5.
  const double steps = (axis_ == Qt::Vertical ? angle.y() : (angle.x() != 0 ? angle.x() : angle.y())) / 120.0;
  if (!wheelEnabled_ || !userScrollEnabled_ || (event->modifiers() & Qt::ControlModifier) || steps == 0) {
    event->ignore();
    return;
  }
  const double target = std::clamp(pixels_ - steps * kWheelStep, minScrollExtent(), maxScrollExtent_);
  if (target == pixels_) {
    // At the end of the range the ignored event goes on to the parent widget, so an outer view can
    // scroll.
    event->ignore();
    return;
  }
  beginScroll(Activity::animate, std::nullopt);
  setUserDirection(target < pixels_ ? ScrollDirection::forward : ScrollDirection::reverse);
  setPixels(target, std::nullopt);
  goIdle(std::nullopt);
  event->accept();
}

}  // namespace platform
