#pragma once
// A rank channel's page: a segmented control over one paging grid per child
// channel; and that paging grid, which also serves the "更多" pages.

#include "data/entities/class_page.h"
#include "data/entities/page_config.h"

#include <QPointer>
#include <QWidget>

template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;
class PlusRankBuilder;
class QButtonGroup;
class QStackedWidget;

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
  explicit PlusRankPage(PlusRankBuilder* builder, QWidget* parent = nullptr);

  QButtonGroup* segments() const { return segments_; }
  int currentSegment() const;
  // A segment chosen: the grid jumps there.
  void onValueChanged(int index);
  QWidget* currentGrid() const;

 private:
  void rebuild();

  QPointer<PlusRankBuilder> builder_;
  QWidget* segmentRow_;
  QButtonGroup* segments_;
  QStackedWidget* pages_;
};
