#include "pages/text/text_line_painter.h"

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/style_reander.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
double baselineOf(const QFontMetricsF& metrics, double top, double height) {
  return top + (height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}
}  // namespace

void TextLinePainter::paint(QPainter& painter, const Line& line, const TextStyle& style, double originX, double top,
                            double height) {
  const QString text = line.data();
  double x = originX + line.begin.x();
  const std::vector<TextSpan> spans = line.buildSpan();
  const auto isText = [](const TextSpan& span) { return span.kind == TextSpan::Kind::text; };
  const auto last = std::find_if(spans.rbegin(), spans.rend(), isText);
  for (const TextSpan& span : spans) {
    if (!isText(span)) continue;
    const QString run = text.mid(span.start, span.end - span.start);
    const TextStyle runStyle = style.merge(span.style);
    const QFont font = runStyle.toFont();
    const QFontMetricsF metrics(font);
    // Measuring shapes the run once more: only a background or a run after it needs the width.
    const bool measured = runStyle.backgroundColor || &span != &*last;
    const double advance = measured ? metrics.horizontalAdvance(run) : 0;
    if (runStyle.backgroundColor) painter.fillRect(QRectF(x, top, advance, height), *runStyle.backgroundColor);
    painter.setFont(font);
    painter.setPen(runStyle.color.value_or(QColor(Qt::black)));
    painter.drawText(QPointF(x, baselineOf(metrics, top, height)), run);
    x += advance;
  }
}

std::vector<TextLinePainter::Bubble> TextLinePainter::bubbles(const Line& line, const TextStyle& style, double originX,
                                                              double top, double height) {
  std::vector<Bubble> found;
  const std::vector<TextSpan> spans = line.buildSpan();
  // Measuring a line shapes its text again: only a line with a bubble is measured.
  const auto isBubble = [](const TextSpan& span) { return span.kind == TextSpan::Kind::commentBubble; };
  if (std::none_of(spans.begin(), spans.end(), isBubble)) return found;
  const QString text = line.data();
  double x = originX + line.begin.x();
  for (const TextSpan& span : spans) {
    if (span.kind == TextSpan::Kind::commentBubble) {
      found.push_back({QRectF(x + 2, top + (height - kBubble) / 2, kBubble, kBubble), span.sign});
      continue;
    }
    x += QFontMetricsF(style.merge(span.style).toFont()).horizontalAdvance(text.mid(span.start, span.end - span.start));
  }
  return found;
}

QString TextLinePainter::bubbleText(int count) { return count >= 10 ? QStringLiteral("9+") : QString::number(count); }
