/*
 * Builds a horizontal page view that keeps kCachedViewports of pages around the visible one; since
 * the constructor is private, builder is the way to make one.
 */
#include "common/extension/cacheable_page_view.h"

CacheablePageView* CacheablePageView::builder(platform::PageController* controller, platform::ItemBuilder itemBuilder,
                                              int itemCount, QWidget* parent) {
  return new CacheablePageView(controller, std::move(itemBuilder), itemCount, parent);
}

// A null controller is accepted here and makes the last reported page start at 0.
CacheablePageView::CacheablePageView(platform::PageController* controller, platform::ItemBuilder itemBuilder,
                                     int itemCount, QWidget* parent)
    : PageView(controller, itemCount, std::move(itemBuilder), kCachedViewports, parent),
      lastReportedPage_(controller ? controller->initialPage() : 0) {
  setPhysics(Physics::clamping);
}
