#include "common/utils/turn/text/qt_text_painter.h"

#include "common/utils/section/white_space.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace {

// Ascent and descent of a line before the leading is added.
struct VerticalMetrics {
  double ascent;
  double descent;
};

// A strut of height h scales the font's ascent and descent to fontSize x h,
// keeping their ratio, so every line gets the same baseline.
VerticalMetrics strutMetrics(const QFontMetricsF& fm, double fontSize, double height) {
  const double natural = fm.ascent() + fm.descent();
  const double total = fontSize * height;
  const double ascent = natural > 0 ? total * fm.ascent() / natural : total;
  return {ascent, total - ascent};
}

}  // namespace

QTextOption QtTextPainter::textOption() {
  QTextOption option(Qt::AlignLeft);
  option.setTextDirection(Qt::LeftToRight);
  // A word longer than the line breaks anywhere rather than overflowing.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

QtTextPainter::QtTextPainter(const QString& text, const TextStyle& style, const StrutStyle& strut, double maxWidth)
    : text_(text), font_(style.toFont()), width_(maxWidth) {
  const double fontSize = style.fontSize.value_or(14.0);
  const double strutSize = strut.fontSize.value_or(fontSize);
  const double halfLeading = strut.leading.value_or(0.0) * strutSize / 2;
  const QFontMetricsF fm(font_);
  const VerticalMetrics forced = strutMetrics(fm, strutSize, strut.height.value_or(1.0));
  const bool force = strut.forceStrutHeight;

  // An empty chapter has no lines at all, not one empty line.
  if (text_.isEmpty()) return;

  // Room for every line up front: a growing vector of a whole chapter's lines
  // would be copied and mapped afresh several times.
  const qsizetype breaks = text_.count(u'\n');
  const double advance = std::max(1.0, fontSize + style.letterSpacing.value_or(0.0));
  const qsizetype perLine = std::max<qsizetype>(1, qsizetype(maxWidth / advance));
  lines_.reserve(std::size_t(text_.size() / perLine + breaks + 1));
  paragraphs_.reserve(std::size_t(breaks + 1));

  const QTextOption option = textOption();
  double y = 0;
  qsizetype begin = 0;
  for (;;) {
    qsizetype end = text_.indexOf(u'\n', begin);
    const bool last = end < 0;
    if (last) end = text_.size();
    paragraphs_.push_back({int(begin), int(end), int(lines_.size())});

    QTextLayout layout(text_.sliced(begin, end - begin), font_);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(maxWidth);
      const VerticalMetrics m = force ? forced : VerticalMetrics{line.ascent(), line.descent()};
      LineMetrics metrics;
      metrics.left = line.x();
      metrics.width = line.naturalTextWidth();
      metrics.ascent = m.ascent + halfLeading;
      metrics.descent = m.descent + halfLeading;
      metrics.baseline = y + metrics.ascent;
      metrics.charBeginOffset = int(begin + line.textStart());
      const qsizetype lineEnd = begin + line.textStart() + line.textLength();
      metrics.charEndOffset = int(WhiteSpace::trimmedEnd(text_, metrics.charBeginOffset, lineEnd));
      y = metrics.bottom();
      lines_.push_back(metrics);
    }
    layout.endLayout();
    if (int(lines_.size()) > paragraphs_.back().firstLine) lines_.back().hardBreak = true;
    if (last) break;
    begin = end + 1;
  }
  height_ = y;
}

int QtTextPainter::getPositionForOffset(QPointF point) const {
  if (lines_.empty()) return 0;
  // The line at point's height; above the first or below the last, that line.
  std::size_t index = 0;
  while (index + 1 < lines_.size() && lines_[index].bottom() <= point.y()) ++index;
  // The last paragraph whose first line is at or before that line.
  const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), int(index),
                                      [](int line, const Paragraph& p) { return line < p.firstLine; });
  const Paragraph& paragraph = *std::prev(after);

  QTextLayout layout(text_.sliced(paragraph.begin, paragraph.end - paragraph.begin), font_);
  layout.setTextOption(textOption());
  layout.beginLayout();
  QTextLine hit;
  for (int i = paragraph.firstLine; i <= int(index); ++i) {
    hit = layout.createLine();
    hit.setLineWidth(width_);
  }
  layout.endLayout();
  const int position = hit.isValid() ? hit.xToCursor(point.x() - lines_[index].left) : 0;
  return paragraph.begin + position;
}

std::unique_ptr<TextPainter> QtTextLayouter::layout(const QString& text, const TextStyle& style,
                                                    const StrutStyle& strut, double maxWidth) const {
  return std::make_unique<QtTextPainter>(text, style, strut, maxWidth);
}

const TextLayouter& TextLayouter::standard() {
  static const QtTextLayouter layouter;
  return layouter;
}
