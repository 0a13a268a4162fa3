#pragma once
// One comment row: a round avatar beside the nickname (with a reply button), the
// content ("@nickname :" first when it answers someone), the time with the like,
// boredom and delete-or-report slots, and the reply lines when given.

#include "data/entities/comment_entities.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class RepliesText;

class RepliseMessageWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarRadius = 20;

  // `repliesText` (may be null) is taken in; an empty `del` leaves the delete-or-report
  // slot out; `showReply` false hides the reply button (the details page's preview).
  RepliseMessageWidget(const QvCommentVO& comment, RepliesText* repliesText, std::function<void()> like,
                       std::function<void()> dislike, std::function<void()> reply, std::function<void()> del,
                       bool showReply = true, QWidget* parent = nullptr);

  // The content as shown: "@" + nickname + " :" + content when it answers someone.
  static QString contentText(const QvCommentVO& comment);
  // A count as shown beside its thumb: nothing for 0 or none.
  static QString countText(std::optional<qint64> count);

  QLabel* contentLabel() const { return content_; }
  QToolButton* likeButton() const { return like_; }
  QToolButton* dislikeButton() const { return dislike_; }
  QToolButton* replyButton() const { return reply_; }
  QToolButton* deleteButton() const { return delete_; }
  QWidget* reportButton() const { return report_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onReply_;
  QLabel* content_ = nullptr;
  QToolButton* like_ = nullptr;
  QToolButton* dislike_ = nullptr;
  QToolButton* reply_ = nullptr;
  QToolButton* delete_ = nullptr;
  QWidget* report_ = nullptr;
};
