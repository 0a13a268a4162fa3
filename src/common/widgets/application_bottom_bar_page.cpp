#include "common/widgets/application_bottom_bar_page.h"

#include "platform/kept_page_slot.h"
#include "platform/page_view.h"

#include <QVBoxLayout>

namespace {

QList<ApplicationBottomBarPage::PageBuilder> madeAlready(const QList<QWidget*>& pages) {
  QList<ApplicationBottomBarPage::PageBuilder> builders;
  for (QWidget* page : pages) builders.append([page = QPointer<QWidget>(page)] { return page.data(); });
  return builders;
}

}  // namespace

ApplicationBottomBarPage::ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items,
                                                   platform::ObservableInt* currentTab, QList<QWidget*> pages,
                                                   std::function<bool()> isSignedIn, QWidget* parent)
    : ApplicationBottomBarPage(std::move(items), currentTab, madeAlready(pages), std::move(isSignedIn), parent) {
  // Pages made by the caller belong to this screen from now on.
  for (int i = 0; i < pages.size(); ++i) page(i);
}

ApplicationBottomBarPage::ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items,
                                                   platform::ObservableInt* currentTab, QList<PageBuilder> builders,
                                                   std::function<bool()> isSignedIn, QWidget* parent)
    : QWidget(parent),
      currentTab_(currentTab),
      builders_(std::move(builders)),
      built_(builders_.size(), false),
      pages_(builders_.size()),
      keeper_(new QWidget(this)) {
  setObjectName(QStringLiteral("ApplicationBottomBarPage"));
  keeper_->hide();

  const auto count = static_cast<int>(builders_.size());
  // The pager opens at the owner's tab (kept from an earlier screen, or moved before this one was made).
  auto* pageController = new platform::PageController(this, currentTab_->value(), true, 1.0);
  pageView_ = new platform::PageView(
      pageController, count,
      [this](int index, QWidget* parent) -> QWidget* {
        return new platform::KeptPageSlot(page(index), keeper_, parent);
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

QWidget* ApplicationBottomBarPage::page(int index) {
  if (index < 0 || index >= builders_.size()) return nullptr;
  if (!built_[index]) {
    built_[index] = true;
    QWidget* made = builders_[index] ? builders_[index]() : nullptr;
    if (made) {
      made->hide();
      made->setParent(keeper_);
    }
    pages_[index] = made;
  }
  return pages_[index];
}

ApplicationBottomBarPage::~ApplicationBottomBarPage() {
  // The pager's holders hand their pages to the keeper as they go: delete the pager
  // while the keeper still stands, and the pages with it.
  delete pageView_;
}
