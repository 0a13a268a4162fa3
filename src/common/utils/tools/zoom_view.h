#pragma once
// Makes a vertical list zoomable with two fingers (or Ctrl+wheel) and pannable both ways
// when zoomed in. The list is laid out in a box of the view's size times a factor and
// painted scaled to the view, so it keeps its own offsets and lazy building in its own
// coordinates while the user sees it enlarged or reduced.

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pointer_router.h"
#include "platform/velocity_tracker.h"

namespace platform {
class Drag;
class ScaledHost;
class ScrollController;
class SingleChildScrollView;
}  // namespace platform

// The zoom view's decisions, apart from any widget.
struct ZoomRules {
  static constexpr double kPinchSpan = 60.0;  // px between the first two fingers
  static constexpr double kMaxFactor = 1.5;   // never smaller than two thirds of its size
  static constexpr double kWheelZoom = 1.1;   // enlargement per wheel notch
  static constexpr int kDoubleTapMs = 300;
  static constexpr double kDoubleTapSlop = 100.0;

  // The first two pointers, in the order they went down, are far enough apart.
  static bool pinchSpanQualified(const std::vector<QPointF>& pointersInDownOrder);
  static double factorAfterPinch(double baseFactor, double gestureScale);
  // Notches > 0 (wheel away from the user) enlarge.
  static double factorAfterWheel(double factor, double notches);
  // (extent − focal) / focal: where the focal point lies along one axis.
  static double focalFactor(double extent, double focal);
  // The offset that keeps the content under the focal point in place when the layout
  // factor changes from oldFactor to newFactor.
  static double offsetAfterScale(double offset, double extent, double oldFactor, double newFactor, double focalFactor);
};

class ZoomView : public QWidget, public platform::PointerHandler {
  Q_OBJECT

 public:
  // child: the list (with its scrollbar); verticalController: that list's controller.
  ZoomView(QWidget* child, platform::ScrollController* verticalController, QWidget* parent = nullptr);
  ~ZoomView() override;

  // Layout factor: below 1 the content shows enlarged, above 1 reduced.
  double factor() const { return factor_; }
  bool isPinching() const { return pinching_; }
  platform::ScrollController* horizontalController() const { return horizontalController_; }
  platform::SingleChildScrollView* horizontalScroller() const { return horizontal_; }
  QWidget* child() const { return child_; }
  // The hidden tree that the view paints (for tests and painting benchmarks).
  QWidget* host() const;

  // PointerHandler
  Role pointerDown(const platform::PointerEvent& event) override;
  void pointerMove(const platform::PointerEvent& event) override;
  void pointerUp(const platform::PointerEvent& event) override;
  void pointerCancel(const platform::PointerEvent& event) override;

 signals:
  void factorChanged(double factor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Drives one scroll controller by hand.
  class TouchHandler {
   public:
    explicit TouchHandler(platform::ScrollController* controller);
    ~TouchHandler();
    void start();
    void update(double delta);
    void end(double velocity);
    void cancel();
    bool running() const { return drag_ != nullptr; }

   private:
    QPointer<platform::ScrollController> controller_;
    std::unique_ptr<platform::Drag> drag_;
  };

  struct ScaleDetails {
    QPointF focal;  // local
    double scale = 1;
    int pointerCount = 0;
  };

  void layoutHost();
  void scale(double newFactor);  // applies a factor, keeping the focal point in place
  void setFocalFactors(QPointF focal);
  std::vector<QPointF> pointersInOrder() const;
  ScaleDetails details() const;
  double span() const;
  QPointF focalPoint() const;
  void startGesture();
  void endGesture(QPointF velocity);
  void onScaleStart(const ScaleDetails& d);
  void onScaleUpdate(const ScaleDetails& d, QPointF focalDelta);
  void onScaleEnd(QPointF velocity);
  void onDoubleTap();

  QPointer<QWidget> child_;
  platform::ScaledHost* scaled_;
  platform::SingleChildScrollView* horizontal_;
  QPointer<platform::ScrollController> verticalController_;
  platform::ScrollController* horizontalController_;
  TouchHandler verticalTouchHandler_;
  TouchHandler horizontalTouchHandler_;

  double factor_ = 1.0;
  double baseFactor_ = 1.0;
  double focalPointDistanceFromBottomFactor_ = 1.0;
  double horizontalFocalPointDistanceFromBottomFactor_ = 1.0;
  bool pinching_ = false;

  // Pointer id -> last position, in the order they went down.
  std::vector<std::pair<int, QPointF>> pointers_;
  // The scale gesture: started once claimed; its span and focal point at its start.
  bool gestureStarted_ = false;
  double initialSpan_ = 0;
  QPointF lastFocal_;
  QPointF pressPosition_;
  platform::VelocityTracker tracker_;
  // Taps, for the double tap.
  qint64 lastTapMs_ = -1;
  QPointF lastTapPosition_;
  bool tapMoved_ = false;
};
