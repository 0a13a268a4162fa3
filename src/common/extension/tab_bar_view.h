#pragma once
// The home tab pages: the toolkit's tab page view over a page controller that the
// user gives (so it can be shared), with a sideways swipe that must travel 30 px.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "platform/page_view.h"
#include "platform/tab_controller.h"

class TabBarView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTouchSlop = 30.0;
  static constexpr int kTabAnimationMs = 300;

  TabBarView(platform::TabController* tabController, std::vector<QWidget*> children,
             platform::PageController* pageController, QWidget* parent = nullptr);
  platform::PageView* pageView() const { return pageView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<platform::TabController> tabController_;
  platform::PageView* pageView_;
  std::vector<QPointer<QWidget>> children_;
};
