#include "common/extension/tab_bar_view.h"

TabBarView::TabBarView(platform::TabController* tabController, std::vector<QWidget*> children,
                       platform::PageController* pageController, QWidget* parent)
    : QWidget(parent), tabController_(tabController) {
  for (QWidget* child : children) children_.emplace_back(child);
  // The tab pages are kept; the pager only places them.
  pageView_ = new platform::PageView(
      pageController, static_cast<int>(children_.size()),
      [this](int index, QWidget* parentWidget) -> QWidget* {
        QWidget* page = children_[static_cast<size_t>(index)];
        auto* slot = new QWidget(parentWidget);
        if (page) {
          page->setParent(slot);
          page->show();
        }
        slot->installEventFilter(this);
        return slot;
      },
      0.0, this);
  pageView_->setTouchSlop(kTouchSlop);
  if (tabController_) {
    connect(tabController_, &platform::TabController::animateRequested, this,
            [this](int index) { pageView_->animateToPage(index, kTabAnimationMs); });
    connect(pageView_, &platform::Scrollable::scrolled, this,
            [this] { tabController_->followPages(pageView_->page(), false); });
    connect(pageView_, &platform::Scrollable::becameIdle, this,
            [this] { tabController_->followPages(pageView_->page(), true); });
  }
}

void TabBarView::resizeEvent(QResizeEvent*) {
  pageView_->setGeometry(rect());
  for (auto& child : children_) {
    if (child && child->parentWidget()) child->setGeometry(child->parentWidget()->rect());
  }
}
