/*
 * Keeps a tab index and a fractional page position, which a tap and a page movement update in
 * different orders.
 */
#include "platform/tab_controller.h"

#include <algorithm>
#include <cmath>

namespace platform {

TabController::TabController(int length, QObject* parent, int initialIndex)
    : QObject(parent),
      length_(std::max(0, length)),
      index_(std::clamp(initialIndex, 0, std::max(0, length - 1))),
      value_(index_) {}

void TabController::animateTo(int index) {
  index = std::clamp(index, 0, std::max(0, length_ - 1));
  if (index == index_) return;
  index_ = index;
  changing_ = true;
  emit indexChanged(index_);
  emit animateRequested(index_);
}

void TabController::followPages(double page, bool settled) {
  page = std::clamp(page, 0.0, static_cast<double>(std::max(0, length_ - 1)));
  if (page != value_) {
    value_ = page;
    emit animationValueChanged(value_);
  }
  const int nearest = static_cast<int>(std::lround(page));
  if (settled) changing_ = false;
  // After a tap from tab 0 to 2 the pages pass 1.0, and changing_ keeps tab 1 from being selected.
  // In a swipe, 0.6 leaves the index at 0 until the page reaches 1.0 or settles.
  if (!changing_ && nearest != index_ && (settled || std::abs(page - nearest) < 1e-9)) {
    index_ = nearest;
    emit indexChanged(index_);
  }
}

}  // namespace platform
