#pragma once
// One comment row: a round avatar beside the nickname (with a reply button), the
// content ("@nickname :" first when it answers someone), the time with the like,
// boredom and delete-or-report slots, and the reply lines when given.
//
// The avatar and the texts are painted by the row from text laid out once per
// width; only what a user presses is a widget of its own (the buttons and the reply
// lines). A list that scrolls builds rows as they come into view and repaints
// every row in view each frame: a dozen child widgets per row cost that many
// layouts, paints and text shapings.

#include "common/widgets/network_avatar.h"
#include "common/widgets/network_picture.h"
#include "data/entities/comment_entities.h"

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QWidget>

#include <functional>

class QToolButton;
class RepliesText;

class RepliseMessageWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarRadius = 20;

  // `repliesText` (may be null) is taken in; an empty `del` leaves the delete-or-report
  // slot out, else `mine` (the user's own comment) has it delete and any other report;
  // `showReply` false hides the reply button (the details page's preview).
  RepliseMessageWidget(const QvCommentVO& comment, RepliesText* repliesText, std::function<void()> like,
                       std::function<void()> dislike, std::function<void()> reply, std::function<void()> del, bool mine,
                       bool showReply = true, QWidget* parent = nullptr);

  // The content as shown: "@" + nickname + " :" + content when it answers someone.
  static QString contentText(const QvCommentVO& comment);
  // A count as shown beside its thumb: nothing for 0 or none.
  static QString countText(std::optional<qint64> count);

  // Shows the comment's like and boredom counts and this user's marks on it; the rest of
  // the row stays as it was made.
  void setMarks(const QvCommentVO& comment);
  // The room around the avatar and the texts (16 at the sides, 12 above and below).
  void setMargins(const QMargins& margins);
  // Ends the row with a full-width line 1 high below it (between the rows of a list).
  void setDivider(bool divider);
  // The row fills itself with the colour of what lies below it; an opaque row spares
  // the views beneath it their own fill under it at every frame of a scrolling list,
  // and lets a moved row be copied rather than painted again.
  void setBackground(const QColor& background);

  // What the row shows as plain text: nickname, content, time and the counts that
  // show, in reading order.
  QStringList texts() const;
  const QString& content() const { return content_; }
  // Where the content is; a tap on it runs the reply action.
  QRect contentRect() const { return layoutFor(width()).content; }

  QToolButton* likeButton() const { return like_; }
  QToolButton* dislikeButton() const { return dislike_; }
  QToolButton* replyButton() const { return reply_; }
  QToolButton* deleteButton() const { return delete_; }
  QWidget* reportButton() const { return report_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Where each part goes at one width.
  struct Layout {
    int width = -1;
    int height = 0;
    QRect avatar, nickname, reply, content, line, replies;
    // The time and the two counts, each a box of the line; the thumbs and the slot.
    QRect time, likeCount, boredomCount, like, dislike, slot;
  };
  const Layout& layoutFor(int width) const;
  int contentHeight(int width) const;
  void setCounts(const QvCommentVO& comment);
  void placeChildren();

  QString nickname_, content_, time_, likeCount_, boredomCount_;
  std::function<void()> onReply_;
  QMargins margins_{16, 12, 16, 12};
  bool divider_ = false;
  QColor background_;  // none: the row is see-through
  bool pressedOnContent_ = false;

  QFont nicknameFont_, contentFont_, smallFont_;
  AvatarFace face_;
  NetworkPicture picture_;
  // Laid out once; the content again only when its width changes.
  mutable QStaticText nicknameText_, contentText_, timeText_, likeCountText_, boredomCountText_;
  mutable Layout layout_;
  int nicknameWidth_ = -1;  // the width the nickname was cut to
  int timeWidth_ = -1;      // and the time

  QToolButton* like_ = nullptr;
  QToolButton* dislike_ = nullptr;
  QToolButton* reply_ = nullptr;
  QToolButton* delete_ = nullptr;
  QWidget* report_ = nullptr;
  RepliesText* replies_ = nullptr;
};
