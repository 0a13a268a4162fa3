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
  // Makes a tab's page (or none), the first time the tab is shown or asked for.
  using PageBuilder = std::function<QWidget*()>;

  // Takes the pages; they live as long as this screen, also while another tab shows.
  // `currentTab` is the owner's: the pager and the bar follow it and set it.
  ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items, platform::ObservableInt* currentTab,
                           QList<QWidget*> pages, std::function<bool()> isSignedIn, QWidget* parent = nullptr);
  // The same with pages made when first needed, so that the start pays only for the tab it shows.
  ApplicationBottomBarPage(QList<ApplicationBottomNavigationItem> items, platform::ObservableInt* currentTab,
                           QList<PageBuilder> builders, std::function<bool()> isSignedIn, QWidget* parent = nullptr);
  ~ApplicationBottomBarPage() override;

  platform::ObservableInt& selectedIndex() { return *currentTab_; }
  ApplicationBottomNavigation* navigation() const { return navigation_; }
  platform::PageView* pageView() const { return pageView_; }
  // The tab's page, made now if it was not yet.
  QWidget* page(int index);

 private:
  QPointer<platform::ObservableInt> currentTab_;
  QList<PageBuilder> builders_;
  QList<bool> built_;
  QList<QPointer<QWidget>> pages_;
  QWidget* keeper_;  // holds the pages that are out of view
  platform::PageView* pageView_;
  ApplicationBottomNavigation* navigation_;
};
