/*
 * Draws a comment's reply preview: a rounded card with one ReplyLine for each reply and, for
 * larger totals, a row with the count. ReplyLine measures and paints through the same lay()
 * function, so the height it reserves matches the lines it draws. heightForWidth repeats the
 * column's arithmetic for a given width, so a change to the layout must be reflected there.
 */
#include "pages/comment/widget/replies_text.h"
#include "common/utils/tools/counts.h"
#include "common/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kCard(0xF5, 0xF5, 0xF5);

// One reply: its name in blue and its content in black, cut to two lines with an
// ellipsis. Lines stand as tall as the text layout makes them (a fallback font's
// ascent and descent included), so no glyph is cut at the bottom.
class ReplyLine : public QWidget {
 public:
  ReplyLine(QString name, QString content, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
    text_ = name_ + QStringLiteral("  ") + content;
    // Replaced one for one, so the length is unchanged and name_.size() still marks where the blue
    // part ends.
    text_.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(heightFor(width()));
  }
  int heightFor(int width) const {
    QTextLayout layout(text_, font());
    return static_cast<int>(std::ceil(lay(layout, width)));
  }

 protected:
  // A new width can change the wrapping. Setting the height causes another resize at the same
  // width, which gives the same height and so settles.
  void resizeEvent(QResizeEvent*) override { setFixedHeight(heightFor(width())); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QTextLayout layout(text_, font());
    layout.setFormats(formats(static_cast<int>(name_.size()), static_cast<int>(text_.size())));
    lay(layout, width());
    const int shown = layout.lineCount();
    const QTextLine last = shown > 0 ? layout.lineAt(shown - 1) : QTextLine();
    // Text is left over when the last line ends before it does: a line starting at 40 with 35
    // characters ends at 75, so a text of 90 is cut.
    const bool cut = last.isValid() && last.textStart() + last.textLength() < text_.size();
    // A cut last line is left out here and drawn below in its shortened form.
    for (int i = 0; i < shown - (cut ? 1 : 0); ++i) layout.lineAt(i).draw(&painter, {0, 0});
    if (cut) {
      // The last line shown ends in an ellipsis, on the same baseline as it would stand.
      const QString elided = elidedLine(text_.mid(last.textStart()), fontMetrics(), width());
      QTextLayout tail(elided, font());
      // A long name can run into the last line. With a name of 50 and a line starting at 40, 10
      // characters stay blue; with a name of 8 the result is -32, raised to 0.
      const int nameLeft =
          std::clamp(static_cast<int>(name_.size()) - last.textStart(), 0, static_cast<int>(elided.size()));
      tail.setFormats(formats(nameLeft, static_cast<int>(elided.size())));
      tail.beginLayout();
      QTextLine line = tail.createLine();
      line.setLeadingIncluded(true);
      // Already shortened to fit, so it must not wrap again.
      line.setLineWidth(kUnbounded);
      // The ellipsis may bring a font with another ascent. If the old line is at y 18 with ascent
      // 12 and the new ascent is 14, y becomes 16 and both baselines are at 30.
      line.setPosition({0, last.y() + last.ascent() - line.ascent()});
      tail.endLayout();
      tail.draw(&painter, {0, 0});
    }
  }

 private:
  static constexpr qreal kUnbounded = 1e6;

  static QList<QTextLayout::FormatRange> formats(int nameLength, int length) {
    QTextCharFormat blue;
    blue.setForeground(kBlue);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    // For a name of 5 in a text of 20, blue covers the first 5 and black the other 15. The black
    // length is kept from going below 0.
    return {{0, nameLength, blue}, {nameLength, std::max(0, length - nameLength), black}};
  }
  // Lays out at most two lines at `width`; answers their height.
  static qreal lay(QTextLayout& layout, int width) {
    layout.beginLayout();
    qreal y = 0;
    for (int i = 0; i < RepliesText::kMaxLines; ++i) {
      QTextLine line = layout.createLine();
      // The text has run out, so a short reply is as tall as the lines it really fills.
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      // A widget not yet laid out or very narrow may have no width; 1 is the least used.
      line.setLineWidth(std::max(1, width));
      line.setPosition({0, y});
      y += line.height();
    }
    layout.endLayout();
    return y;
  }

  QString name_;
  QString text_;
};

}  // namespace

QString RepliesText::totalText(const QvCommentVO& comment) {
  const qint64 total = comment.repliesTotal.value_or(0);
  // A total equal to kShownTotal still gives no text. Callers take the empty string to mean that
  // there is no total row.
  return total > kShownTotal ? QStringLiteral("共") + Counts::text(total) + QStringLiteral("条回复") : QString();
}

RepliesText::RepliesText(const QvCommentVO& comment, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("RepliesText"));
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(6);
  for (const QvCommentVO& reply : comment.replies) {
    auto* line =
        new ReplyLine(reply.nickname.value_or(QString()) + QLatin1Char(':'), reply.content.value_or(QString()), this);
    lines_.push_back(line);
    column->addWidget(line);
  }
  const QString total = totalText(comment);
  if (!total.isEmpty()) {
    auto* row = new QHBoxLayout;
    auto* count = new QLabel(total, this);
    count->setObjectName(QStringLiteral("RepliesTotal"));
    auto* more = new QLabel(QStringLiteral(">>"), this);
    for (QLabel* label : {count, more}) {
      label->setTextFormat(Qt::PlainText);
      label->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue.name()));
    }
    row->addWidget(count);
    row->addStretch();
    row->addWidget(more);
    column->addLayout(row);
    total_ = count;
  }
}

int RepliesText::heightForWidth(int width) const {
  const auto* column = static_cast<const QVBoxLayout*>(layout());
  const QMargins margins = column->contentsMargins();
  // The lines are narrower than the widget by the side margins: 300 leaves 280.
  const int inner = std::max(1, width - margins.left() - margins.right());
  int height = margins.top() + margins.bottom();
  int items = 0;
  for (const QWidget* line : lines_) {
    // Measured for the width asked about, because a line's fixed height belongs to its present
    // width. The cast holds since the constructor puts nothing but ReplyLine objects in lines_.
    height += static_cast<const ReplyLine*>(line)->heightFor(inner);
    ++items;
  }
  if (total_) {
    height += total_->sizeHint().height();
    ++items;
  }
  // Spacing stands between items. Two lines of 36 and a total of 18 give 16 + 90 + 2 * 6 = 118;
  // with no items just the margins remain.
  return height + std::max(0, items - 1) * column->spacing();
}

void RepliesText::mouseReleaseEvent(QMouseEvent* event) {
  // The tap counts on release and inside the card, so dragging out before letting go cancels it.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  QWidget::mouseReleaseEvent(event);
}

void RepliesText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kCard);
  painter.drawRoundedRect(rect(), 4, 4);
}
