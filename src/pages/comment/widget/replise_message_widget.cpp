#include "pages/comment/widget/replise_message_widget.h"

#include "common/utils/tools/counts.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/icon_tool_button.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_divider.h"
#include "pages/comment/widget/replies_text.h"
#include "pages/comment/widget/tip_off_widget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QColor kMarked(0x1E, 0x88, 0xE5);
const QColor kIdle(0x9E, 0x9E, 0x9E);
const QColor kText(Qt::black);
const QColor kContent(0x21, 0x21, 0x21);

constexpr int kAvatarGap = 10;  // between the avatar and the texts
constexpr int kColumnGap = 6;   // between the title, the content, the line and the reply lines
constexpr int kTitleGap = 6;    // between the nickname and the reply button
constexpr int kLineGap = 2;     // between the parts of the time line
constexpr int kSlotGap = 8;     // more before the thumb-down and the last slot
constexpr int kButton = 28;     // the thumbs, reply and delete buttons
constexpr int kReportButton = 32;
constexpr int kEmptyCount = 6;  // a count that shows nothing still keeps its place, as a label would

// The tinted picture (blue while marked), not the glyph in the text colour; a
// picture also costs no text shaping at every paint.
QIcon markIcon(const QString& icon, bool marked) { return MaterialIcon::icon(icon, marked ? kMarked : kIdle, 18); }

QToolButton* iconButton(const QString& icon, bool marked, const QString& name, QWidget* parent) {
  auto* button = new IconToolButton(parent);
  button->setObjectName(name);
  MaterialIcon::applyTo(button, icon, 18);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(18, 18));
  button->setIcon(markIcon(icon, marked));
  button->setFixedSize(kButton, kButton);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QFont sized(QFont font, int pixelSize, bool bold) {
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// Plain text laid out once in `font` for the screen's pixel ratio (the painter's
// scale, so that the first paint lays out nothing again): server text is never read as markup.
void setPlain(QStaticText& text, const QString& shown, const QFont& font, qreal ratio,
              std::optional<int> width = std::nullopt) {
  text.setTextFormat(Qt::PlainText);
  text.setText(shown);
  if (width) text.setTextWidth(*width);
  text.prepare(QTransform::fromScale(ratio, ratio), font);
}

// The content as laid out: its line breaks kept (a text layout breaks only at line separators).
QString laidOutContent(QString content) {
  content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  content.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return content;
}

}  // namespace

QString RepliseMessageWidget::contentText(const QvCommentVO& comment) {
  const QString content = comment.content.value_or(QString());
  if (comment.at.nickname && !comment.at.nickname->isEmpty())
    return QLatin1Char('@') + *comment.at.nickname + QStringLiteral(" :") + content;
  return content;
}

QString RepliseMessageWidget::countText(std::optional<qint64> count) {
  return count.value_or(0) <= 0 ? QString() : Counts::text(*count);
}

RepliseMessageWidget::RepliseMessageWidget(const QvCommentVO& comment, RepliesText* repliesText,
                                           std::function<void()> like, std::function<void()> dislike,
                                           std::function<void()> reply, std::function<void()> del, bool mine,
                                           bool showReply, QWidget* parent)
    : QWidget(parent),
      nickname_(comment.nickname.value_or(QString())),
      content_(contentText(comment)),
      time_(comment.createTime.value_or(QString())),
      onReply_(std::move(reply)),
      nicknameFont_(sized(font(), 14, true)),
      contentFont_(sized(font(), 14, false)),
      smallFont_(sized(font(), 11, false)),
      face_({2 * kAvatarRadius, kAvatarRadius, QStringLiteral(":/assets/images/noface.jpg")}),
      picture_(this, comment.portraitUrl.value_or(QString()), [this](bool ok) {
        if (ok) update(layoutFor(width()).avatar);
      }) {
  setObjectName(QStringLiteral("RepliseMessageWidget"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setMouseTracking(true);  // the hand over the content only
  if (!picture_.url().isEmpty()) picture_.fit(QSizeF(2 * kAvatarRadius, 2 * kAvatarRadius));
  setCounts(comment);

  if (showReply) {
    reply_ = iconButton(QStringLiteral("comment"), false, QStringLiteral("ReplyButton"), this);
    connect(reply_, &QToolButton::clicked, this, [this] {
      if (onReply_) onReply_();
    });
  }
  like_ = iconButton(QStringLiteral("thumb_up"), comment.liked, QStringLiteral("LikeButton"), this);
  connect(like_, &QToolButton::clicked, this, [like = std::move(like)] {
    if (like) like();
  });
  dislike_ = iconButton(QStringLiteral("thumb_down"), comment.bored, QStringLiteral("DislikeButton"), this);
  connect(dislike_, &QToolButton::clicked, this, [dislike = std::move(dislike)] {
    if (dislike) dislike();
  });
  if (del) {
    if (mine) {
      delete_ = iconButton(QStringLiteral("delete_outline"), false, QStringLiteral("DeleteButton"), this);
      connect(delete_, &QToolButton::clicked, this, [del = std::move(del)] { del(); });
    } else {
      report_ = new TipOffWidget(comment.commentId.value_or(0), this);
    }
  }
  if (repliesText) {
    replies_ = repliesText;
    replies_->setParent(this);
  }
  // The children are placed when the row gets its size.
}

void RepliseMessageWidget::setCounts(const QvCommentVO& comment) {
  likeCount_ = countText(comment.clickLike);
  boredomCount_ = countText(comment.boredom);
  const qreal ratio = devicePixelRatioF();
  setPlain(likeCountText_, likeCount_, smallFont_, ratio);
  setPlain(boredomCountText_, boredomCount_, smallFont_, ratio);
}

void RepliseMessageWidget::setMarks(const QvCommentVO& comment) {
  setCounts(comment);
  like_->setIcon(markIcon(QStringLiteral("thumb_up"), comment.liked));
  dislike_->setIcon(markIcon(QStringLiteral("thumb_down"), comment.bored));
  // The counts' widths move the thumbs and cut the time anew.
  layout_.width = -1;
  updateGeometry();
  if (isVisible()) placeChildren();
  update();
}

void RepliseMessageWidget::setMargins(const QMargins& margins) {
  margins_ = margins;
  layout_.width = -1;
  updateGeometry();
  if (isVisible()) placeChildren();
  update();
}

void RepliseMessageWidget::setBackground(const QColor& background) {
  background_ = background;
  setAttribute(Qt::WA_OpaquePaintEvent, background_.isValid() && background_.alpha() == 255);
  update();
}

void RepliseMessageWidget::setDivider(bool divider) {
  divider_ = divider;
  layout_.width = -1;
  updateGeometry();
  update();
}

QStringList RepliseMessageWidget::texts() const {
  QStringList out;
  for (const QString* text : {&nickname_, &content_, &time_, &likeCount_, &boredomCount_})
    if (!text->isEmpty()) out << *text;
  return out;
}

int RepliseMessageWidget::contentHeight(int width) const {
  if (contentText_.textWidth() != width)
    setPlain(contentText_, laidOutContent(content_), contentFont_, devicePixelRatioF(), width);
  return std::max(QFontMetrics(contentFont_).height(), static_cast<int>(std::ceil(contentText_.size().height())));
}

const RepliseMessageWidget::Layout& RepliseMessageWidget::layoutFor(int width) const {
  if (layout_.width == width) return layout_;
  Layout l;
  l.width = width;
  const int left = margins_.left() + 2 * kAvatarRadius + kAvatarGap;
  const int textWidth = std::max(0, width - left - margins_.right());
  int y = margins_.top();
  l.avatar = QRect(margins_.left(), margins_.top(), 2 * kAvatarRadius, 2 * kAvatarRadius);

  const int nicknameHeight = QFontMetrics(nicknameFont_).height();
  const int titleHeight = reply_ ? std::max(kButton, nicknameHeight) : nicknameHeight;
  if (reply_) {
    l.reply = QRect(left + textWidth - kButton, y + (titleHeight - kButton) / 2, kButton, kButton);
    l.nickname = QRect(left, y, std::max(0, textWidth - kButton - kTitleGap), titleHeight);
  } else {
    l.nickname = QRect(left, y, textWidth, titleHeight);
  }
  y += titleHeight + kColumnGap;

  l.content = QRect(left, y, textWidth, contentHeight(textWidth));
  y += l.content.height() + kColumnGap;

  // The time line, laid out from its right end as the row's parts stand.
  const int slot = delete_ ? kButton : report_ ? kReportButton : 0;
  const int lineHeight = std::max(kButton, slot);
  l.line = QRect(left, y, textWidth, lineHeight);
  int x = left + textWidth;
  const auto fixed = [&](int size) {
    x -= size;
    return QRect(x, y + (lineHeight - size) / 2, size, size);
  };
  const QFontMetrics small(smallFont_);
  const auto count = [&](const QString& text) {
    const int w = text.isEmpty() ? kEmptyCount : small.horizontalAdvance(text);
    x -= w;
    return QRect(x, y, w, lineHeight);
  };
  if (slot) {
    l.slot = fixed(slot);
    x -= kLineGap + kSlotGap;
  }
  l.boredomCount = count(boredomCount_);
  x -= kLineGap;
  l.dislike = fixed(kButton);
  x -= kLineGap + kSlotGap;
  l.likeCount = count(likeCount_);
  x -= kLineGap;
  l.like = fixed(kButton);
  x -= kLineGap;
  l.time = QRect(left, y, std::max(0, x - left), lineHeight);
  y += lineHeight;

  if (replies_) {
    y += kColumnGap;
    l.replies = QRect(left, y, textWidth, replies_->heightForWidth(textWidth));
    y += l.replies.height();
  }
  l.height = std::max(y, margins_.top() + 2 * kAvatarRadius) + margins_.bottom() + (divider_ ? 1 : 0);

  layout_ = l;
  return layout_;
}

int RepliseMessageWidget::heightForWidth(int width) const {
  // Asked for other widths while measuring: the laid-out width stays as it was.
  if (width == layout_.width || layout_.width < 0) return layoutFor(width).height;
  const Layout kept = layout_;
  const int height = layoutFor(width).height;
  layout_ = kept;
  return height;
}

QSize RepliseMessageWidget::sizeHint() const {
  // Before it has a width, the row asks for the phone's.
  const int width = layout_.width > 0 ? layout_.width : 375;
  return {width, heightForWidth(width)};
}

void RepliseMessageWidget::resizeEvent(QResizeEvent*) { placeChildren(); }

void RepliseMessageWidget::placeChildren() {
  const Layout& l = layoutFor(width());
  if (reply_) reply_->setGeometry(l.reply);
  like_->setGeometry(l.like);
  dislike_->setGeometry(l.dislike);
  if (delete_) delete_->setGeometry(l.slot);
  if (report_) report_->setGeometry(l.slot);
  if (replies_) replies_->setGeometry(l.replies);
}

void RepliseMessageWidget::paintEvent(QPaintEvent*) {
  const Layout& l = layoutFor(width());
  QPainter painter(this);
  if (background_.isValid()) painter.fillRect(rect(), background_);
  face_.paint(painter, l.avatar.topLeft(), picture_.image(), devicePixelRatioF());
  // Each text in the middle of its box, as a label would put it.
  const auto centred = [](const QRect& box, const QStaticText& text) {
    return QPointF(box.left(), box.top() + (box.height() - static_cast<int>(std::ceil(text.size().height()))) / 2);
  };
  if (nicknameWidth_ != l.nickname.width()) {
    nicknameWidth_ = l.nickname.width();
    setPlain(nicknameText_, elidedLine(nickname_, QFontMetrics(nicknameFont_), std::max(0, nicknameWidth_)),
             nicknameFont_, devicePixelRatioF());
  }
  painter.setPen(kText);
  painter.setFont(nicknameFont_);
  painter.drawStaticText(centred(l.nickname, nicknameText_), nicknameText_);
  painter.setPen(kContent);
  painter.setFont(contentFont_);
  contentHeight(l.content.width());  // a measure at another width may have laid it out for that one
  painter.drawStaticText(l.content.topLeft(), contentText_);
  // The time gives way to the counts: it is cut to what they leave of the line.
  if (timeWidth_ != l.time.width()) {
    timeWidth_ = l.time.width();
    setPlain(timeText_, elidedLine(time_, QFontMetrics(smallFont_), std::max(0, timeWidth_)), smallFont_,
             devicePixelRatioF());
  }
  painter.setPen(kIdle);
  painter.setFont(smallFont_);
  painter.drawStaticText(centred(l.time, timeText_), timeText_);
  if (!likeCount_.isEmpty()) painter.drawStaticText(centred(l.likeCount, likeCountText_), likeCountText_);
  if (!boredomCount_.isEmpty()) painter.drawStaticText(centred(l.boredomCount, boredomCountText_), boredomCountText_);
  if (divider_) painter.fillRect(QRect(0, height() - 1, width(), 1), MyDivider::commontsColor());
}

void RepliseMessageWidget::mousePressEvent(QMouseEvent* event) {
  pressedOnContent_ = event->button() == Qt::LeftButton && contentRect().contains(event->position().toPoint());
  if (pressedOnContent_) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void RepliseMessageWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = pressedOnContent_ && contentRect().contains(event->position().toPoint());
  pressedOnContent_ = false;
  if (tapped) {
    event->accept();
    if (onReply_) onReply_();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void RepliseMessageWidget::mouseMoveEvent(QMouseEvent* event) {
  const bool overContent = contentRect().contains(event->position().toPoint());
  if (overContent != (cursor().shape() == Qt::PointingHandCursor)) {
    if (overContent)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}
