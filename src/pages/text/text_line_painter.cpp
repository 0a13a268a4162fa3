#include "pages/text/text_line_painter.h"

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/style_reander.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
double baselineOf(const QFontMetricsF& metrics, double top, double height) {
  return top + (height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}
}  // namespace

void TextLinePainter::paint(QPainter& painter, const Line& line, const TextStyle& style, double originX, double top,
                            double height) {
  const QString text = line.data();
  double x = originX + line.begin.x();
  for (const TextSpan& span : line.buildSpan()) {
    if (span.kind != TextSpan::Kind::text) continue;
    const QString run = text.mid(span.start, span.end - span.start);
    const TextStyle runStyle = style.merge(span.style);
    const QFont font = runStyle.toFont();
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(run);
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
  const QString text = line.data();
  double x = originX + line.begin.x();
  for (const TextSpan& span : line.buildSpan()) {
    if (span.kind == TextSpan::Kind::commentBubble) {
      found.push_back({QRectF(x + 2, top + (height - kBubble) / 2, kBubble, kBubble), span.sign});
      continue;
    }
    x += QFontMetricsF(style.merge(span.style).toFont()).horizontalAdvance(text.mid(span.start, span.end - span.start));
  }
  return found;
}

QString TextLinePainter::bubbleText(int count) { return count >= 10 ? QStringLiteral("9+") : QString::number(count); }
