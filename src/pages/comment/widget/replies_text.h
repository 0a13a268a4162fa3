#pragma once
// The reply lines under a comment: each reply the comment carries as
// "nickname:" in blue and its content, at most two lines each, and past three
// replies the row "共N条回复 >>". A tap anywhere runs the given action.

#include "data/entities/comment_entities.h"

#include <QWidget>

#include <functional>
#include <vector>

class RepliesText : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShownTotal = 3;  // a larger total shows the total row
  static constexpr int kMaxLines = 2;

  RepliesText(const QvCommentVO& comment, std::function<void()> onTap, QWidget* parent = nullptr);

  // "共N条回复", or "" when the total row does not show.
  static QString totalText(const QvCommentVO& comment);

  // Each reply's lines wrap at the width, so the card's height follows it.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onTap_;
  std::vector<QWidget*> lines_;
  QWidget* total_ = nullptr;
};
