#pragma once
// The comment preview of the details page: a heading with the total, the first
// comments as the comments page's rows (without their reply button) with a line
// between them, and "更多" when there are more than the preview shows. The heading,
// "更多" and a tap on a comment's text open the comments.
//
// update() keeps the row of each comment still shown and changes only its counts and
// marks; a row goes with its comment, and a comment not shown yet gets a new one.

#include "data/entities/comment_entities.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;
class RepliseMessageWidget;
class TapLabel;

class CommentsBlock : public QWidget {
 public:
  struct Actions {
    std::function<void()> open;
    // With the mark pressed.
    std::function<void(qint64 commentId, CommentMark type)> evaluate;
    std::function<void(const QvCommentVO& comment)> remove;
    // The comment is the signed-in user's: it offers a delete, not a report.
    std::function<bool(const QvCommentVO& comment)> isMine;
  };

  CommentsBlock(Actions actions, QWidget* parent);

  using QWidget::update;
  void update(const CommentsResponse& comments);

 private:
  struct Row {
    QvCommentVO comment;  // as shown
    bool mine = false;    // the row offers delete, not report
    RepliseMessageWidget* widget = nullptr;
  };

  QWidget* buildHeading();
  Row makeRow(const QvCommentVO& comment);
  // The row's widget shows this comment but for its counts and marks.
  bool shows(const Row& row, const QvCommentVO& comment) const;
  const QvCommentVO* shownComment(qint64 commentId) const;
  void arrange();

  Actions actions_;
  QVBoxLayout* column_;
  QWidget* heading_;
  QLabel* total_ = nullptr;
  TapLabel* more_;
  std::vector<Row> rows_;
  // Between the rows, one fewer than them.
  std::vector<QFrame*> dividers_;
};
