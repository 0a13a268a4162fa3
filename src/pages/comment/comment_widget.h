#pragma once
// "/comment": the top-level comments of one subject under a title, and the
// write bar for a new comment.

#include <QWidget>

class BackAppBar;
class CommentController;
class CommentService;
class NewPullOrdinaryRefreshWidget;
class WriteBottomWidget;

class CommentWidget : public QWidget {
  Q_OBJECT

 public:
  // Takes `controller`, whose route arguments are read.
  CommentWidget(CommentController* controller, CommentService* commentService, QWidget* parent = nullptr);
  ~CommentWidget() override;

  CommentController* controller() const { return controller_; }
  BackAppBar* appBar() const { return appBar_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  WriteBottomWidget* writeBar() const { return writeBar_; }

 private:
  CommentController* controller_;
  CommentService* commentService_;
  BackAppBar* appBar_;
  NewPullOrdinaryRefreshWidget* list_;
  WriteBottomWidget* writeBar_;
};
