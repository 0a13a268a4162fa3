#pragma once
// The window's size against the design size of the screens (375 x 812). Sizes in
// the views are design pixels; the window opens at the design size, scaled down
// evenly when the screen's free area is smaller, and may be resized afterwards.
// Nothing is rebuilt when it is: the size is chosen once, at start.

#include <QSize>

class QScreen;

namespace platform {

class ScreenAdaptation {
 public:
  static constexpr QSize kDesignSize{375, 812};

  // The largest size of the design's shape that fits `available`, never above the design size.
  static QSize fit(QSize design, QSize available);
  // The first size of the main window on `screen` (none: the design size), leaving room for its frame.
  static QSize windowSize(const QScreen* screen);
};

}  // namespace platform
