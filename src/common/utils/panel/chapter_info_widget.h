#pragma once
// The chapter sheet's content: "数量:" with the chapter count, a grip, the order
// toggle, and the chapter list below. The readers, the details page and the
// player show it over the book's shared state, each with its own tap action.

#include "common/utils/list/chapter_title_list.h"
#include "platform/scroll_controller.h"

#include <QPointer>
#include <QWidget>

class BookInfoState;
class ChapterTitleListControllor;
class QLabel;
class QToolButton;
class RotatingWidget;
class SlidingSheetController;

class ChapterInfoWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeaderHeight = 50;

  ChapterInfoWidget(platform::ScrollController* scrollController, SlidingSheetController* sheet,
                    ChapterTitleListControllor* controllor, std::shared_ptr<BookInfoState> book,
                    ChapterTitleList::OnTap onTap, QWidget* parent = nullptr);

  ChapterTitleList* titleList() const { return list_; }
  QLabel* countLabel() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<SlidingSheetController> sheet_;
  QPointer<ChapterTitleListControllor> controllor_;
  QLabel* count_;
  QToolButton* order_;
  RotatingWidget* rotating_;
  ChapterTitleList* list_;
  std::optional<QPointF> dragFrom_;
};
