#include "common/utils/turn/text/qt_text_painter.h"

#include "common/utils/section/white_space.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Its own pool: the caller may itself be a worker of the global one, and
// waits for its half.
Q_GLOBAL_STATIC(QThreadPool, layoutHelperPool)

// Its threads end, and free their font caches, while the application still
// exists: Qt's per-thread storage for them is gone by the time statics go.
void endLayoutHelpers() {
  if (layoutHelperPool.exists()) layoutHelperPool->waitForDone();
}

QThreadPool* layoutHelpers() {
  static const bool registered = [] {
    qAddPostRoutine(endLayoutHelpers);
    return true;
  }();
  (void)registered;
  return layoutHelperPool();
}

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

QtTextPainter::QtTextPainter(const QString& text, const TextStyle& style, const StrutStyle& strut, double maxWidth,
                             int parts)
    : text_(text), font_(style.toFont()), width_(maxWidth) {
  // An empty chapter has no lines at all, not one empty line.
  if (text_.isEmpty()) return;

  // Paragraphs lay out independently of one another, so a long chapter is cut
  // in two at a line feed near its middle and the second half laid out on a
  // helper meanwhile; the halves' lines are those of one pass.
  if (parts == 0) parts = text_.size() >= kPartedFrom ? 2 : 1;
  qsizetype cut = parts > 1 ? text_.indexOf(u'\n', text_.size() / 2) : -1;
  if (cut + 1 >= text_.size()) cut = -1;

  if (cut < 0) {
    layOut(0, text_.size(), font_, style, strut, lines_, paragraphs_);
  } else {
    parts_ = 2;
    std::vector<LineMetrics> secondLines;
    std::vector<Paragraph> secondParagraphs;
    // A font of its own: fonts are not shared between threads.
    QFuture<void> second = QtConcurrent::run(layoutHelpers(), [&] {
      layOut(cut + 1, text_.size(), style.toFont(), style, strut, secondLines, secondParagraphs);
    });
    layOut(0, cut, font_, style, strut, lines_, paragraphs_);
    // Runs the half here should no helper have taken it yet.
    second.waitForFinished();
    const int before = int(lines_.size());
    for (Paragraph& p : secondParagraphs) p.firstLine += before;
    lines_.insert(lines_.end(), secondLines.begin(), secondLines.end());
    paragraphs_.insert(paragraphs_.end(), secondParagraphs.begin(), secondParagraphs.end());
  }

  // The lines stack in text order, the sums taken as one pass takes them.
  double y = 0;
  for (LineMetrics& metrics : lines_) {
    metrics.baseline = y + metrics.ascent;
    y = metrics.bottom();
  }
  height_ = y;
}

void QtTextPainter::layOut(qsizetype from, qsizetype to, const QFont& font, const TextStyle& style,
                           const StrutStyle& strut, std::vector<LineMetrics>& lines,
                           std::vector<Paragraph>& paragraphs) const {
  const double fontSize = style.fontSize.value_or(14.0);
  const double strutSize = strut.fontSize.value_or(fontSize);
  const double halfLeading = strut.leading.value_or(0.0) * strutSize / 2;
  const QFontMetricsF fm(font);
  const VerticalMetrics forced = strutMetrics(fm, strutSize, strut.height.value_or(1.0));
  const bool force = strut.forceStrutHeight;
  const double maxWidth = width_;
  const QStringView text = QStringView(text_).sliced(from, to - from);

  // Room for every line up front: a growing vector of a whole chapter's lines
  // would be copied and mapped afresh several times.
  const qsizetype breaks = text.count(u'\n');
  const double advance = std::max(1.0, fontSize + style.letterSpacing.value_or(0.0));
  const qsizetype perLine = std::max<qsizetype>(1, qsizetype(maxWidth / advance));
  lines.reserve(std::size_t(text.size() / perLine + breaks + 1));
  paragraphs.reserve(std::size_t(breaks + 1));

  const QTextOption option = textOption();
  qsizetype begin = from;
  for (;;) {
    qsizetype end = text_.indexOf(u'\n', begin);
    const bool last = end < 0 || end >= to;
    if (last) end = to;
    paragraphs.push_back({int(begin), int(end), int(lines.size())});

    QTextLayout layout(text_.sliced(begin, end - begin), font);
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
      metrics.charBeginOffset = int(begin + line.textStart());
      const qsizetype lineEnd = begin + line.textStart() + line.textLength();
      metrics.charEndOffset = int(WhiteSpace::trimmedEnd(text_, metrics.charBeginOffset, lineEnd));
      lines.push_back(metrics);
    }
    layout.endLayout();
    if (int(lines.size()) > paragraphs.back().firstLine) lines.back().hardBreak = true;
    if (last) break;
    begin = end + 1;
  }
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
  return std::make_unique<QtTextPainter>(text, style, strut, maxWidth, parts_);
}

const TextLayouter& TextLayouter::standard() {
  static const QtTextLayouter layouter;
  return layouter;
}
