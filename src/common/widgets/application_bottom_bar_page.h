#pragma once
// The main screen: the tab pages in a pager the user cannot swipe, under the
// bottom navigation bar. The i-th item belongs to the i-th page; the bar's
// selection follows the pager, whoever moves it.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/widgets/application_bottom_navigation.h"
#include "platform/observable.h"

namespace platform {
class PageController;
class PageView;
}  // namespace platform

class ApplicationBottomBarPage : public QWidget {
  Q_OBJECT
 public:
  // Takes the pages; they live as long as this screen, also while another tab shows.
  // `currentTab` is the owner's: the pager and the bar follow it and set it.
  ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items, platform::ObservableInt* currentTab,
                           QList<QWidget*> pages, std::function<bool()> isSignedIn, QWidget* parent = nullptr);
  ~ApplicationBottomBarPage() override;

  platform::ObservableInt& selectedIndex() { return *currentTab_; }
  ApplicationBottomNavigation* navigation() const { return navigation_; }
  platform::PageView* pageView() const { return pageView_; }
  QWidget* page(int index) const { return pages_.value(index); }

 private:
  QPointer<platform::ObservableInt> currentTab_;
  QList<QPointer<QWidget>> pages_;
  QWidget* keeper_;  // holds the pages that are out of view
  platform::PageView* pageView_;
  ApplicationBottomNavigation* navigation_;
};
