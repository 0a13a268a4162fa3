#include "common/widgets/application_bottom_bar_page.h"

#include "platform/kept_page_slot.h"
#include "platform/page_view.h"

#include <QVBoxLayout>

ApplicationBottomBarPage::ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items,
                                                   platform::PageController* pageController, QList<QWidget*> pages,
                                                   std::function<bool()> isSignedIn, QWidget* parent)
    : QWidget(parent), keeper_(new QWidget(this)) {
  setObjectName(QStringLiteral("ApplicationBottomBarPage"));
  keeper_->hide();
  for (QWidget* page : pages) {
    if (page) {
      page->hide();
      page->setParent(keeper_);
    }
    pages_.append(page);
  }

  const auto count = static_cast<int>(pages_.size());
  pageView_ = new platform::PageView(
      pageController, count,
      [this](int index, QWidget* parent) -> QWidget* { return new platform::KeptPageSlot(pages_.value(index), keeper_, parent); },
      0.0, this);
  pageView_->setObjectName(QStringLiteral("ApplicationPageView"));
  pageView_->setUserScrollEnabled(false);
  // A controller that kept its page from an earlier screen opens there: the bar must agree.
  selectedIndex_.set(pageView_->currentPage());

  navigation_ = new ApplicationBottomNavigation(
      std::move(items), &selectedIndex_, [this](int index) { pageView_->jumpToPage(index); }, std::move(isSignedIn),
      this);

  // The shell may move the pager too (to the local shelf after an import).
  connect(pageView_, &platform::PageView::pageChanged, this, [this](int page) { selectedIndex_.set(page); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(pageView_, 1);
  column->addWidget(navigation_);
}

ApplicationBottomBarPage::~ApplicationBottomBarPage() {
  // The pager's holders hand their pages to the keeper as they go: delete the pager
  // while the keeper still stands, and the pages with it.
  delete pageView_;
}
