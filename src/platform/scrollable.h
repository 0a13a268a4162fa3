#pragma once
// The base of every view that scrolls along one axis: its offset, finger drags and
// wheel steps, flings that slow down or settle, bounds that clamp or bounce, and the
// scroll notifications that the views around it listen to.

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "platform/easing.h"
#include "platform/pointer_router.h"
#include "platform/scroll_notification.h"
#include "platform/velocity_tracker.h"

namespace platform {

class AnimationController;
class Simulation;

// A drag driven by hand (one view moving another's offset); finger moves and speeds
// are along the axis, positive downwards or to the right. Destroying it ends it.
class Drag {
 public:
  virtual ~Drag() = default;
  virtual void update(double fingerDelta) = 0;
  virtual void end(double fingerVelocity) = 0;
  virtual void cancel() = 0;
};

class Scrollable : public QWidget, public PointerHandler {
  Q_OBJECT

 public:
  enum class Physics { clamping, bouncing };
  static constexpr double kWheelStep = 50.0;  // px per notch
  static constexpr double kFlingDrag = 3.0;   // per second: a fling of v px/s travels v / 3 px

  explicit Scrollable(Qt::Orientation axis, QWidget* parent = nullptr);
  ~Scrollable() override;

  Qt::Orientation axis() const { return axis_; }
  double pixels() const { return pixels_; }
  double minScrollExtent() const { return 0.0; }
  double maxScrollExtent() const { return maxScrollExtent_; }
  double viewportExtent() const;
  ScrollMetrics metrics() const;
  bool isScrolling() const { return activity_ != Activity::idle; }
  ScrollDirection userScrollDirection() const { return userDirection_; }

  void jumpTo(double pixels);
  void animateTo(double pixels, int durationMs, Curve curve = Curve::easeInOut);
  std::unique_ptr<Drag> drag(std::function<void()> onDisposed = {});

  void setPhysics(Physics physics) { physics_ = physics; }
  Physics physics() const { return physics_; }
  // Drags and wheel steps of the user; the offset can still be moved in code.
  void setUserScrollEnabled(bool enabled);
  // Lets the user drag even when the content fits (so it can be pulled).
  void setAlwaysScrollable(bool always) { alwaysScrollable_ = always; }
  void setTouchSlop(double slop) { touchSlop_ = slop; }
  void setWheelEnabled(bool enabled) { wheelEnabled_ = enabled; }

  // PointerHandler
  Role pointerDown(const PointerEvent& event) override;
  void pointerMove(const PointerEvent& event) override;
  void pointerUp(const PointerEvent& event) override;
  void pointerCancel(const PointerEvent& event) override;

 signals:
  void scrolled(double pixels);
  void becameIdle();

 protected:
  // Lays the content out at pixels(); subclasses report their range with setScrollRange().
  virtual void layoutContent() = 0;
  void setScrollRange(double maxScrollExtent);
  // The run after a release or an out-of-range rest; velocity of the offset in px/s.
  virtual std::unique_ptr<Simulation> ballisticSimulation(double velocity) const;
  // Where a move of the offset to `proposed` really lands (clamping bounds refuse the rest).
  double clampForPhysics(double proposed) const;
  void relayout();
  // Moves the offset without telling anyone (keeping a page across a resize).
  void correctPixels(double pixels);

  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class HandDrag;
  enum class Activity { idle, drag, ballistic, animate };

  void beginScroll(Activity activity, std::optional<double> dragDelta);
  void dragBy(double fingerDelta);
  void endDrag(double fingerVelocity);
  void goBallistic(double velocity, std::optional<double> dragEndVelocity);
  void goIdle(std::optional<double> dragEndVelocity);
  // Moves the offset; answers the part that the bounds refused.
  double setPixels(double newPixels, std::optional<double> dragDelta);
  void setUserDirection(ScrollDirection direction);
  void stopMotion();
  void notify(ScrollNotification::Kind kind, double scrollDelta = 0, double overscroll = 0,
              std::optional<double> dragDelta = std::nullopt, std::optional<double> dragEndVelocity = std::nullopt);
  double along(QPointF p) const { return axis_ == Qt::Vertical ? p.y() : p.x(); }
  double across(QPointF p) const { return axis_ == Qt::Vertical ? p.x() : p.y(); }

  Qt::Orientation axis_;
  double pixels_ = 0;
  double maxScrollExtent_ = 0;
  Physics physics_ = Physics::clamping;
  bool userScrollEnabled_ = true;
  bool alwaysScrollable_ = false;
  bool wheelEnabled_ = true;
  double touchSlop_ = PointerRouter::kTouchSlop;
  Activity activity_ = Activity::idle;
  ScrollDirection userDirection_ = ScrollDirection::idle;
  AnimationController* motion_;
  double motionBase_ = 0;  // animate: the curve runs from motionBase_ to motionTarget_
  double motionTarget_ = 0;
  bool laying_ = false;
  bool switching_ = false;

  // The finger that drives the view.
  std::optional<int> pointer_;
  QPointF pressPosition_;
  bool dragging_ = false;
  VelocityTracker tracker_;
  class HandDrag* handDrag_ = nullptr;
};

}  // namespace platform
