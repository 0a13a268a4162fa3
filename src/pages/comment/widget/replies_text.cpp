#include "pages/comment/widget/replies_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kCard(0xF5, 0xF5, 0xF5);

// One reply: its name in blue and its content in black, cut to two lines with an ellipsis.
class ReplyLine : public QWidget {
 public:
  ReplyLine(QString name, QString content, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
    text_ = name_ + QStringLiteral("  ") + content;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(heightFor(width()));
  }
  int heightFor(int width) const { return lines(width) * fontMetrics().lineSpacing(); }

 protected:
  void resizeEvent(QResizeEvent*) override { setFixedHeight(heightFor(width())); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QTextLayout layout(text_, font());
    QTextCharFormat blue;
    blue.setForeground(kBlue);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    layout.setFormats({{0, static_cast<int>(name_.size()), blue},
                       {static_cast<int>(name_.size()), static_cast<int>(text_.size() - name_.size()), black}});
    layout.beginLayout();
    double y = 0;
    for (int i = 0; i < RepliesText::kMaxLines; ++i) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width());
      line.setPosition({0, y});
      y += fontMetrics().lineSpacing();
    }
    layout.endLayout();
    const int shown = layout.lineCount();
    const QTextLine last = shown > 0 ? layout.lineAt(shown - 1) : QTextLine();
    const bool cut = last.isValid() && last.textStart() + last.textLength() < text_.size();
    for (int i = 0; i < shown - (cut ? 1 : 0); ++i) layout.lineAt(i).draw(&painter, {0, 0});
    if (cut) {
      // The last line shown ends in an ellipsis.
      const QString rest = text_.mid(last.textStart());
      const QString elided = fontMetrics().elidedText(rest, Qt::ElideRight, width());
      const int nameLeft = std::max(0, static_cast<int>(name_.size()) - last.textStart());
      painter.setPen(kBlue);
      const QString namePart = elided.left(nameLeft);
      painter.drawText(QPointF(0, last.y() + fontMetrics().ascent()), namePart);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(fontMetrics().horizontalAdvance(namePart), last.y() + fontMetrics().ascent()),
                       elided.mid(namePart.size()));
    }
  }

 private:
  int lines(int width) const {
    QTextLayout layout(text_, font());
    layout.beginLayout();
    int n = 0;
    const int w = std::max(1, width);
    while (n < RepliesText::kMaxLines) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(w);
      ++n;
    }
    layout.endLayout();
    return std::max(1, n);
  }

  QString name_;
  QString text_;
};

}  // namespace

QString RepliesText::totalText(const QvCommentVO& comment) {
  const qint64 total = comment.repliesTotal.value_or(0);
  return total > kShownTotal ? QStringLiteral("共") + QString::number(total) + QStringLiteral("条回复") : QString();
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
  const int inner = std::max(1, width - margins.left() - margins.right());
  int height = margins.top() + margins.bottom();
  int items = 0;
  for (const QWidget* line : lines_) {
    height += static_cast<const ReplyLine*>(line)->heightFor(inner);
    ++items;
  }
  if (total_) {
    height += total_->sizeHint().height();
    ++items;
  }
  return height + std::max(0, items - 1) * column->spacing();
}

void RepliesText::mouseReleaseEvent(QMouseEvent* event) {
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
