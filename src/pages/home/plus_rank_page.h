#pragma once
// A rank channel's page: a segmented control over one paging grid per child
// channel; and that paging grid, which also serves the "更多" pages.

#include "data/entities/class_page.h"
#include "data/entities/page_config.h"

#include <QPointer>
#include <QWidget>
#include <memory>

template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;
class PageViewScrollUtils;
class PlusRankBuilder;
class QButtonGroup;
namespace platform {
class PageController;
class PageView;
}  // namespace platform

class PlusPageWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kPageSize = 20;

  explicit PlusPageWidget(Subject subject, QWidget* parent = nullptr);
  NewPullListController<ClassPage>* controller() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }

 private:
  Subject subject_;
  NewPullListController<ClassPage>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};

class PlusRankPage : public QWidget {
  Q_OBJECT

 public:
  // `outer`: the home tabs' pages, which a swipe past the first or last segment moves.
  PlusRankPage(platform::PageController* outer, PlusRankBuilder* builder, QWidget* parent = nullptr);
  ~PlusRankPage() override;

  QButtonGroup* segments() const { return segments_; }
  int currentSegment() const;
  // A segment chosen: the grid jumps there.
  void onValueChanged(int index);
  QWidget* currentGrid() const;
  platform::PageView* pageView() const { return pageView_; }
  // Where the home header ends over the page: the segments stand right under it.
  void setHeaderOverhang(double overhang);
  QWidget* segmentRow() const { return segmentRow_; }

 private:
  void rebuild();
  void select(int index);

  QPointer<platform::PageController> outer_;
  QPointer<PlusRankBuilder> builder_;
  QWidget* segmentRow_;
  QButtonGroup* segments_;
  QWidget* pager_;  // holds the inner pages and hears their scrolling
  platform::PageController* inner_;
  platform::PageView* pageView_ = nullptr;
  std::unique_ptr<PageViewScrollUtils> scrollUtils_;
};
