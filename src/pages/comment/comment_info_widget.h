#pragma once
// "/comment_info": one root comment, "相关回复共N条" and its replies, and the
// write bar for a reply to the root.

#include <QWidget>

class BackAppBar;
class CommentService;
class InfoCommentController;
class NewPullOrdinaryRefreshWidget;
class QLabel;
class QVBoxLayout;
class WriteBottomWidget;

class CommentInfoWidget : public QWidget {
  Q_OBJECT

 public:
  // Takes `controller`, whose route arguments are read.
  CommentInfoWidget(InfoCommentController* controller, CommentService* commentService, QWidget* parent = nullptr);
  ~CommentInfoWidget() override;

  // "相关回复共" + the root's total + "条".
  static QString captionText(std::optional<qint64> repliesTotal);

  InfoCommentController* controller() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  WriteBottomWidget* writeBar() const { return writeBar_; }

 private:
  QWidget* makeHeader();
  void showRoot();
  void writeToRoot();

  InfoCommentController* controller_;
  CommentService* commentService_;
  NewPullOrdinaryRefreshWidget* list_;
  WriteBottomWidget* writeBar_;
  QVBoxLayout* rootHolder_ = nullptr;
  QWidget* rootRow_ = nullptr;
  QLabel* caption_ = nullptr;
};
