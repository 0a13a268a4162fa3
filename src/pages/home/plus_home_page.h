#pragma once
// The home tab: the server's channels as swiped tabs under a header with the search bar,
// the header background following the current channel's banner.

#include "data/entities/page_config.h"
#include "pages/home/home_style.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppBarBgWiew;
class HomeTabBar;
class PlusHomeController;
class QTabBar;
class TabBarView;
namespace platform {
class PageController;
class TabController;
}  // namespace platform

class PlusHomePage : public QWidget {
  Q_OBJECT

 public:
  // `controller`: the registered one, which the shell's tab builder finds (or makes and
  // registers); `loadData`: what a pull-down on a home tab without channels asks of the
  // shell (not awaited).
  PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS,
               std::function<void()> loadData = nullptr, QWidget* parent = nullptr);

  const QList<VwChannelVO>& vwChannelVOS() const { return vwChannelVOS_; }
  QTabBar* tabBar() const { return tabs_; }
  // The slot of the channel now chosen; its page is made when the channel is first chosen or swiped into view.
  QWidget* currentChannel() const;
  QWidget* searchBar() const { return searchBar_; }
  QWidget* header() const { return header_; }
  HomeTabBar* homeTabBar() const { return tabRow_; }
  // 0 expanded, 1 collapsed to the tab bar; the current channel is scrolled to its top.
  double collapseFraction() const { return collapseFraction_; }
  bool atTop() const { return atTop_; }
  TabBarView* tabView() const { return tabView_; }
  platform::PageController* pageController() const { return pageController_; }
  // The page shown without channels (pulled down to ask the shell again); null with channels.
  QWidget* emptyPage() const { return emptyPage_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void channelChosen(int index);
  void place();
  // A vertical scroll of channel `index` to `offset` (direction: the user's, towards the start or the end).
  void channelScrolled(int index, double offset, bool towardsStart);
  void followChannel(int index);

  PlusHomeController& controller_;
  QList<VwChannelVO> vwChannelVOS_;
  QWidget* header_;
  QWidget* searchBar_;
  QTabBar* tabs_;
  HomeTabBar* tabRow_;
  double collapseFraction_ = 0;
  double stickyTop_ = home_style::kHeaderExpanded - home_style::kTabBarHeight;  // where the header ends over a channel
  bool atTop_ = true;
  double effectiveOffset_ = 0;  // how far the floating header is scrolled away
  std::optional<double> lastOffset_;
  QWidget* body_;  // the channels, or the empty page
  std::function<void()> loadData_;
  platform::TabController* tabController_ = nullptr;
  platform::PageController* pageController_ = nullptr;
  TabBarView* tabView_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  AppBarBgWiew* backgrounds_ = nullptr;
  QList<QPointer<class ChannelSlot>> slots_;
};
