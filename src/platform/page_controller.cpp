/*
 * Works out where a pager settles and which pages an offset needs, and gives outside code a handle
 * on a pager that may not exist yet. The controller passes its calls on to the attached view; with
 * none attached, a read answers from the stored start page or 0, a jump changes that start page,
 * and an animation is dropped.
 */
#include "platform/page_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/page_view.h"
#include "platform/velocity_tracker.h"

namespace platform {

int PagerMath::targetPage(double page, double pixelVelocity, int count) {
  if (pixelVelocity < -VelocityTracker::kMinFlingVelocity) {
    // Half a page tips the rounding in the fling's direction: page 2.2 flung forward becomes 2.7
    // and settles on 3, flung back it becomes 1.7 and settles on 2.
    page -= 0.5;
  } else if (pixelVelocity > VelocityTracker::kMinFlingVelocity) {
    page += 0.5;
  }
  return std::clamp(static_cast<int>(std::lround(page)), 0, std::max(0, count - 1));
}

std::pair<int, int> PagerMath::builtWindow(double pixels, double pageExtent, double viewport, double cacheExtent,
                                           int count) {
  if (pageExtent <= 0 || count <= 0) return {0, -1};
  const double from = pixels - cacheExtent;
  const double to = pixels + viewport + cacheExtent;
  // Page i spans [i * extent, (i + 1) * extent): it exists when that meets [from, to).
  const int first = std::max(0, static_cast<int>(std::floor(from / pageExtent + 1e-9)));
  // A page that only touches the far edge is left out: with an extent of 100 and `to` at 200, this
  // gives ceil(2) - 1 = 1. The 1e-9 keeps a rounding error in the division from adding a page.
  const int last = std::min(count - 1, static_cast<int>(std::ceil(to / pageExtent - 1e-9)) - 1);
  return {first, last};
}

PageController::PageController(QObject* parent, int initialPage, bool keepPage, double viewportFraction)
    : QObject(parent), initialPage_(initialPage), keepPage_(keepPage), viewportFraction_(viewportFraction) {}

double PageController::page() const { return view_ ? view_->page() : initialPage_; }

PageView* PageController::view() const { return view_; }

double PageController::pixels() const { return view_ ? view_->pixels() : 0; }

double PageController::maxScrollExtent() const { return view_ ? view_->maxScrollExtent() : 0; }

void PageController::jumpToPage(int page) {
  if (view_) {
    view_->jumpToPage(page);
  } else {
    initialPage_ = page;
  }
}

void PageController::animateToPage(int page, int durationMs, Curve curve) {
  if (view_) view_->animateToPage(page, durationMs, curve);
}

}  // namespace platform
