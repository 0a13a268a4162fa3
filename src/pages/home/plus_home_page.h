#pragma once
// The home tab: the server's channels as swiped tabs under a header with the search bar,
// the header background following the current channel's banner.

#include "data/entities/page_config.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBarBgWiew;
class PlusHomeController;
class QTabBar;
class QToolButton;
class TabBarView;
namespace platform {
class PageController;
class TabController;
}  // namespace platform

class PlusHomePage : public QWidget {
  Q_OBJECT

 public:
  PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS, QWidget* parent = nullptr);
  // The shell's maker: the registered controller, else one made and registered now.
  explicit PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent = nullptr);

  const QList<VwChannelVO>& vwChannelVOS() const { return vwChannelVOS_; }
  QTabBar* tabBar() const { return tabs_; }
  // The slot of the channel now chosen; its page is made when the channel is first chosen or swiped into view.
  QWidget* currentChannel() const;
  QWidget* searchBar() const { return searchBar_; }
  TabBarView* tabView() const { return tabView_; }
  platform::PageController* pageController() const { return pageController_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void channelChosen(int index);
  void place();

  PlusHomeController& controller_;
  QList<VwChannelVO> vwChannelVOS_;
  QWidget* header_;
  QWidget* searchBar_;
  QTabBar* tabs_;
  QToolButton* searchPill_;
  QWidget* body_;  // the channels, or the empty page
  platform::TabController* tabController_ = nullptr;
  platform::PageController* pageController_ = nullptr;
  TabBarView* tabView_ = nullptr;
  AppBarBgWiew* backgrounds_ = nullptr;
  QList<QPointer<class ChannelSlot>> slots_;
};
