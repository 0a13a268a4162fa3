/*
 * Sorts each finished touch into ignored, drag or tap, and passes panel changes through setShown,
 * which updates flag, observers and system status together.
 */
#include "common/utils/panel/panel_control.h"

#include "common/utils/tools/system_status_utils.h"
#include "platform/pointer_router.h"

#include <algorithm>
#include <cmath>

void PanelControl::onPointerUp(QPointF up, double width, double height) {
  if (!lastDown_ || !jump) return;
  const QPointF down = *lastDown_;
  // Both ends must lie in the same edge strip; a touch that starts there and ends farther in goes
  // on.
  if (down.x() < kEdge && up.x() < kEdge) return;
  if (width - down.x() < kEdge && width - up.x() < kEdge) return;
  // A pointer that moved farther than a drag's start in either axis was no tap.
  const QPointF d = up - down;
  const double slop = platform::PointerRouter::kTouchSlop;
  if (std::abs(d.y()) > slop || std::abs(d.x()) > slop) {
    hidePanel();
    return;
  }
  if (jump->ifUnderWay()) return;
  // At height 900, a tap below 600 steps by 675 with direction -1, one above 300 with +1, and the
  // rest toggles.
  if (up.y() > height * 2 / 3) {
    jump->jumpToPixelOrPage(-1, kStep * height);
    hidePanel();
  } else if (up.y() < height / 3) {
    jump->jumpToPixelOrPage(1, kStep * height);
    hidePanel();
  } else {
    togglePanel();
  }
}

void PanelControl::togglePanel() { setShown(!visible); }

void PanelControl::hidePanel() { setShown(false); }

void PanelControl::setShown(bool shown) {
  if (shown == visible) return;
  visible = shown;
  panelVisible.set(shown);
  SystemStatusUtils::op(shown);
}

void PanelControl::progressBar(double value) {
  // The finite test comes first because clamp would pass a NaN through.
  percent.set(std::isfinite(value) ? std::clamp(value, 1.0, 100.0) : 1.0);
}

void PanelControl::reset() {
  if (jump) jump->jumpTo(0);
  progressBar(1);
}
