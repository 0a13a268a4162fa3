/*
 * Cuts text with an ellipsis to a given width and paints a label whose minimum width ignores its
 * text. The label's line splitting builds on the free functions, and painting and the multi-line
 * height both go through that splitting, so the height asked for matches the lines drawn. Nothing
 * is cached: the lines are worked out again from the current text, font and width each time.
 */
#include "common/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

QString oneLine(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QChar::LineSeparator, QLatin1Char(' '));
  text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
  return text;
}

}  // namespace

QString elidedLine(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(oneLine(text), Qt::ElideRight, std::max(0, width));
}

QString elidedLine(const QString& text, const QFontMetricsF& metrics, qreal width) {
  return metrics.elidedText(oneLine(text), Qt::ElideRight, std::max<qreal>(0, width));
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  // The label paints its characters as they are, so QLabel's own size hints must not read them as
  // markup.
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setText(text);
}

void ElidedLabel::setMaxLines(int lines) {
  // A limit below 1 becomes 1, which linesFor relies on to reach its last line.
  maxLines_ = std::max(1, lines);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(maxLines_ > 1);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

QRect ElidedLabel::textBox(const QRect& contents) const {
  QRect box = contents;
  if (indent() > 0) box.adjust(indent(), 0, -indent(), 0);
  return box;
}

QStringList ElidedLabel::linesFor(int width) const {
  const QString text = maxLines_ == 1 ? oneLine(this->text()) : this->text();
  if (maxLines_ == 1) return {elidedLine(text, fontMetrics(), width)};
  // Wrapped at the width; what the last line allowed cannot hold is cut there.
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(0, width));
    // With a limit of 3, two lines are stored when the third is created. It takes all the text
    // from its start on, not just its own stretch, so the ellipsis appears when more follows.
    if (lines.size() + 1 == maxLines_) {
      lines << elidedLine(text.mid(line.textStart()), fontMetrics(), width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (lines.isEmpty()) lines << QString();
  return lines;
}

QStringList ElidedLabel::shownLines() const { return linesFor(textBox(contentsRect()).width()); }

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  // Only the margins bind the width, so a layout may squeeze the label below its text.
  return {m.left() + m.right(), QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
  const QSize hint = QLabel::sizeHint();
  if (maxLines_ == 1) return hint;
  return {hint.width(), heightForWidth(hint.width())};
}

int ElidedLabel::heightForWidth(int width) const {
  if (maxLines_ == 1) return QLabel::heightForWidth(width);
  const QMargins m = contentsMargins();
  // Takes off the same space as textBox: a width of 200 with side margins of 10 and an indent of 4
  // leaves 172.
  const int inner = width - m.left() - m.right() - 2 * std::max(0, indent());
  const int lines = int(linesFor(inner).size());
  return lines * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The style sheet's box (a chip's fill and border) as a label draws it.
  drawFrame(&painter);
  const QRect box = textBox(contentsRect());
  const QStringList lines = linesFor(box.width());
  // A lone line keeps the label's full alignment; several are stacked from the top and keep only
  // the horizontal part.
  if (lines.size() == 1) {
    style()->drawItemText(&painter, box, int(alignment()), palette(), isEnabled(), lines.front(), foregroundRole());
    return;
  }
  const int step = fontMetrics().lineSpacing();
  QRect line(box.x(), box.y(), box.width(), step);
  for (const QString& text : lines) {
    style()->drawItemText(&painter, line, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop, palette(),
                          isEnabled(), text, foregroundRole());
    line.translate(0, step);
  }
}
