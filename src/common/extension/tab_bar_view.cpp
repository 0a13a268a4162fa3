/*
 * Shows the tab pages in a pager and keeps it in step with the tab controller both ways. A
 * requested tab animates the pager, while the pager's scrolling and coming to rest report its page
 * back through followPages().
 */
#include "common/extension/tab_bar_view.h"

#include "common/extension/page_wheel_turner.h"
#include "platform/kept_page_slot.h"

TabBarView::TabBarView(platform::TabController* tabController, std::vector<QWidget*> children,
                       platform::PageController* pageController, QWidget* parent)
    : QWidget(parent), tabController_(tabController) {
  // The tab pages are the view's own; the pager only places them.
  for (QWidget* child : children) {
    if (child) {
      child->hide();
      child->setParent(this);
    }
    // A null child still takes a slot, so that page indexes match the positions in the given list.
    children_.emplace_back(child);
  }
  pageView_ = new platform::PageView(
      pageController, static_cast<int>(children_.size()),
      [this](int index, QWidget* parentWidget) -> QWidget* {
        return new platform::KeptPageSlot(children_[static_cast<size_t>(index)], this, parentWidget);
      },
      0.0, this);
  pageView_->setTouchSlop(kTouchSlop);
  new PageWheelTurner(pageView_);
  if (tabController_) {
    connect(tabController_, &platform::TabController::animateRequested, this,
            [this](int index) { pageView_->animateToPage(index, kTabAnimationMs); });
    connect(pageView_, &platform::Scrollable::scrolled, this,
            [this] { tabController_->followPages(pageView_->page(), false); });
    // The same report as while scrolling, but with true, as the pager has now come to rest.
    connect(pageView_, &platform::Scrollable::becameIdle, this,
            [this] { tabController_->followPages(pageView_->page(), true); });
  }
}

void TabBarView::resizeEvent(QResizeEvent*) { pageView_->setGeometry(rect()); }
