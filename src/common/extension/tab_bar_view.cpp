#include "common/extension/tab_bar_view.h"

#include <QVBoxLayout>

namespace {

// Holds one tab page while the pager shows it. The pager deletes slots that leave
// its cache; the page goes back to the view then, with its state.
class PageSlot : public QWidget {
 public:
  PageSlot(QWidget* page, QWidget* keeper, QWidget* parent) : QWidget(parent), page_(page), keeper_(keeper) {
    // A layout, so that a page placed after the view was sized still fills its slot.
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (page_) {
      fill->addWidget(page_);
      page_->show();
    }
  }
  ~PageSlot() override {
    if (page_ && keeper_ && page_->parentWidget() == this) {
      page_->hide();
      page_->setParent(keeper_);
    }
  }

 private:
  QPointer<QWidget> page_;
  QPointer<QWidget> keeper_;
};

}  // namespace

TabBarView::TabBarView(platform::TabController* tabController, std::vector<QWidget*> children,
                       platform::PageController* pageController, QWidget* parent)
    : QWidget(parent), tabController_(tabController) {
  // The tab pages are the view's own; the pager only places them.
  for (QWidget* child : children) {
    if (child) {
      child->hide();
      child->setParent(this);
    }
    children_.emplace_back(child);
  }
  pageView_ = new platform::PageView(
      pageController, static_cast<int>(children_.size()),
      [this](int index, QWidget* parentWidget) -> QWidget* {
        return new PageSlot(children_[static_cast<size_t>(index)], this, parentWidget);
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

void TabBarView::resizeEvent(QResizeEvent*) { pageView_->setGeometry(rect()); }
