#pragma once
// The home tab: the server's channels as tabs under a header with the search bar,
// the header background following the current channel's banner.

#include "data/entities/page_config.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class PlusHomeController;
class QStackedWidget;
class QTabBar;
class QToolButton;

class PlusHomePage : public QWidget {
  Q_OBJECT

 public:
  PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS, QWidget* parent = nullptr);
  // The shell's maker: the registered controller, else one made and registered now.
  explicit PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent = nullptr);

  const QList<VwChannelVO>& vwChannelVOS() const { return vwChannelVOS_; }
  QTabBar* tabBar() const { return tabs_; }
  // The channel page now shown (made when its tab is first chosen).
  QWidget* currentChannel() const;
  QWidget* searchBar() const { return searchBar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void showChannel(int index);

  PlusHomeController& controller_;
  QList<VwChannelVO> vwChannelVOS_;
  QWidget* header_;
  QStackedWidget* backgrounds_;
  QWidget* searchBar_;
  QTabBar* tabs_;
  QToolButton* searchPill_;
  QStackedWidget* pages_;
  QList<QPointer<QWidget>> made_;
};
