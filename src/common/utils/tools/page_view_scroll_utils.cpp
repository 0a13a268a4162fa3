/*
 * Starts a drag on the outer pager when the user pulls the inner one past an end, feeds it the
 * overscroll and ends it with the release velocity. The drag object marks a handover in progress,
 * and resetting it lets the next one begin.
 */
#include "common/utils/tools/page_view_scroll_utils.h"

#include <cmath>

PageViewScrollUtils::PageViewScrollUtils(platform::PageController* inner, platform::PageController* outer)
    : inner_(inner), outer_(outer) {}

PageViewScrollUtils::~PageViewScrollUtils() = default;

bool PageViewScrollUtils::handleNotification(const platform::ScrollNotification& n, int pageCount) {
  using Kind = platform::ScrollNotification::Kind;
  // Vertical scrolling inside a page is not a swipe between pages, so it travels on to the views
  // above.
  if (n.metrics.axis == Qt::Vertical) return false;
  if (n.kind == Kind::userScroll && !drag_ && inner_ && outer_ && outer_->view()) {
    const double page = inner_->page();
    const bool atFirst = std::abs(page) < 1e-6 && n.direction == platform::ScrollDirection::forward;
    // Of 3 pages the last is at 2.0; the small margin absorbs rounding in the scroll position.
    const bool atLast = std::abs(page - (pageCount - 1)) < 1e-6 && n.direction == platform::ScrollDirection::reverse;
    if (atFirst || atLast) drag_ = outer_->view()->drag();
  }
  if (!drag_) return true;
  if (n.kind == Kind::overscroll && n.dragDelta) {
    drag_->update(*n.dragDelta);
  } else if (n.kind == Kind::end) {
    drag_->end(n.dragEndVelocity.value_or(0.0));
    drag_.reset();
  }
  return true;
}
