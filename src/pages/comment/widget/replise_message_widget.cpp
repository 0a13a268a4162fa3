#include "pages/comment/widget/replise_message_widget.h"

#include "common/widgets/material_icon.h"
#include "common/widgets/network_avatar.h"
#include "common/widgets/tappable.h"
#include "pages/comment/controller/base_comment_controller.h"
#include "pages/comment/widget/replies_text.h"
#include "pages/comment/widget/tip_off_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kMarked(0x1E, 0x88, 0xE5);
const QColor kIdle(0x9E, 0x9E, 0x9E);
const QColor kText(Qt::black);
const QColor kContent(0x21, 0x21, 0x21);

QToolButton* iconButton(const QString& icon, bool marked, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  MaterialIcon::applyTo(button, icon, 18);
  // The tinted picture (blue while marked), not the glyph in the text colour; a
  // picture also costs no text shaping at every paint.
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(18, 18));
  button->setIcon(MaterialIcon::icon(icon, marked ? kMarked : kIdle, 18));
  button->setFixedSize(28, 28);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

QString RepliseMessageWidget::contentText(const QvCommentVO& comment) {
  const QString content = comment.content.value_or(QString());
  if (comment.at.nickname && !comment.at.nickname->isEmpty())
    return QLatin1Char('@') + *comment.at.nickname + QStringLiteral(" :") + content;
  return content;
}

QString RepliseMessageWidget::countText(std::optional<qint64> count) {
  return count.value_or(0) == 0 ? QString() : QString::number(*count);
}

RepliseMessageWidget::RepliseMessageWidget(const QvCommentVO& comment, RepliesText* repliesText,
                                           std::function<void()> like, std::function<void()> dislike,
                                           std::function<void()> reply, std::function<void()> del, bool showReply,
                                           QWidget* parent)
    : QWidget(parent), onReply_(std::move(reply)) {
  setObjectName(QStringLiteral("RepliseMessageWidget"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(10);
  const QString portrait = comment.portraitUrl.value_or(QString());
  auto* avatar = new NetworkAvatar(
      portrait, {2 * kAvatarRadius, kAvatarRadius, QStringLiteral(":/assets/images/noface.jpg")}, this);
  row->addWidget(avatar, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  row->addLayout(column, 1);

  auto* title = new QHBoxLayout;
  title->addWidget(plainLabel(comment.nickname.value_or(QString()), 14, kText, true, this), 1);
  if (showReply) {
    reply_ = iconButton(QStringLiteral("comment"), false, QStringLiteral("ReplyButton"), this);
    connect(reply_, &QToolButton::clicked, this, [this] {
      if (onReply_) onReply_();
    });
    title->addWidget(reply_);
  }
  column->addLayout(title);

  content_ = plainLabel(contentText(comment), 14, kContent, false, this);
  content_->setObjectName(QStringLiteral("CommentContent"));
  content_->setWordWrap(true);
  content_->setCursor(Qt::PointingHandCursor);
  content_->installEventFilter(this);
  column->addWidget(content_);

  auto* line = new QHBoxLayout;
  line->setSpacing(2);
  line->addWidget(plainLabel(comment.createTime.value_or(QString()), 11, kIdle, false, this), 1);
  like_ = iconButton(QStringLiteral("thumb_up"), comment.liked, QStringLiteral("LikeButton"), this);
  connect(like_, &QToolButton::clicked, this, [like = std::move(like)] {
    if (like) like();
  });
  line->addWidget(like_);
  line->addWidget(plainLabel(countText(comment.clickLike), 11, kIdle, false, this));
  line->addSpacing(8);
  dislike_ = iconButton(QStringLiteral("thumb_down"), comment.bored, QStringLiteral("DislikeButton"), this);
  connect(dislike_, &QToolButton::clicked, this, [dislike = std::move(dislike)] {
    if (dislike) dislike();
  });
  line->addWidget(dislike_);
  line->addWidget(plainLabel(countText(comment.boredom), 11, kIdle, false, this));
  if (del) {
    line->addSpacing(8);
    if (BaseCommentController::isMine(comment)) {
      delete_ = iconButton(QStringLiteral("delete_outline"), false, QStringLiteral("DeleteButton"), this);
      connect(delete_, &QToolButton::clicked, this, [del = std::move(del)] { del(); });
      line->addWidget(delete_);
    } else {
      report_ = new TipOffWidget(comment.commentId.value_or(0), this);
      line->addWidget(report_);
    }
  }
  column->addLayout(line);
  if (repliesText) {
    repliesText->setParent(this);
    column->addWidget(repliesText);
  }
}

bool RepliseMessageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::MouseButtonRelease) {
    if (onReply_) onReply_();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
