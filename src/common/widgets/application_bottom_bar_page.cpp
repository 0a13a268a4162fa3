#include "common/widgets/application_bottom_bar_page.h"

#include "platform/kept_page_slot.h"
#include "platform/page_view.h"

#include <QVBoxLayout>

ApplicationBottomBarPage::ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items,
                                                   platform::ObservableInt* currentTab, QList<QWidget*> pages,
                                                   std::function<bool()> isSignedIn, QWidget* parent)
    : QWidget(parent), currentTab_(currentTab), keeper_(new QWidget(this)) {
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
  // The pager opens at the owner's tab (kept from an earlier screen, or moved before this one was made).
  auto* pageController = new platform::PageController(this, currentTab_->value(), true, 1.0);
  pageView_ = new platform::PageView(
      pageController, count,
      [this](int index, QWidget* parent) -> QWidget* {
        return new platform::KeptPageSlot(pages_.value(index), keeper_, parent);
      },
      0.0, this);
  pageView_->setObjectName(QStringLiteral("ApplicationPageView"));
  pageView_->setUserScrollEnabled(false);

  // The bar sets the current tab on a tap; the owner may set it too (to the local shelf after an import).
  navigation_ = new ApplicationBottomNavigation(std::move(items), currentTab_, {}, std::move(isSignedIn), this);
  currentTab_->bind(this, [this](int index) {
    if (pageView_->currentPage() != index) pageView_->jumpToPage(index);
  });
  connect(pageView_, &platform::PageView::pageChanged, this, [this](int page) {
    if (currentTab_) currentTab_->set(page);
  });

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
