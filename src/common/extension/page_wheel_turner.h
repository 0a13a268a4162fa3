#pragma once
// The desktop's sideways swipe on a pager: a horizontal wheel notch, or one sideways
// touchpad gesture, turns one page. A turn past the first or last page goes to the
// outer pager when there is one (a rank channel's segments inside the home tabs),
// else to the views around.

#include <QObject>
#include <QPointer>

class QWheelEvent;

namespace platform {
class PageController;
class PageView;
}  // namespace platform

class PageWheelTurner : public QObject {
 public:
  static constexpr int kNotch = 120;            // angle delta of one wheel notch
  static constexpr double kGestureTravel = 30;  // touchpad px before a gesture turns
  static constexpr int kTurnMs = 300;

  explicit PageWheelTurner(platform::PageView* view, platform::PageController* outer = nullptr);

 private:
  void wheel(QWheelEvent* event);
  // -1 back, +1 on; 0 while the gesture has not travelled far enough.
  int stepFor(QWheelEvent* event);
  // Answers false when `view` has no page that way.
  bool turn(platform::PageView* view, int step);

  QPointer<platform::PageView> view_;
  QPointer<platform::PageController> outer_;
  double travelled_ = 0;  // along x in this gesture (or run of fine notches)
  bool turned_ = false;   // this touchpad gesture has turned its page
};
