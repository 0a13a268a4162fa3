#pragma once
// The comment sheet of a chapter or paragraph in a reader: a grip strip, the
// comments over the sheet's own scrolling (no pull-down, no first load of its
// own: the pop-up resets and loads it), and the write bar for a new comment
// under the sheet's sign.

#include <QWidget>

class CommentService;
class NewPullOrdinaryRefreshWidget;
class SectionCommentsController;
class SlidingSheetController;
class WriteBottomWidget;

namespace platform {
class ScrollController;
}

class CommentsSectionWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStripHeight = 8;
  static constexpr int kListTop = 45;

  CommentsSectionWidget(CommentService* commentService, SectionCommentsController* controller,
                        SlidingSheetController* sheet, platform::ScrollController* scroll, QWidget* parent = nullptr);

  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  WriteBottomWidget* writeBar() const { return writeBar_; }
  QWidget* strip() const { return strip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CommentService* commentService_;
  SectionCommentsController* controller_;
  QWidget* strip_;
  NewPullOrdinaryRefreshWidget* list_;
  WriteBottomWidget* writeBar_;
};
