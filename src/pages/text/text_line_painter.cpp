#include "pages/text/text_line_painter.h"

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/style_reander.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A resolved font and its metrics. Making a QFont from a style resolves its
// family and engine again each time, which for every line of every frame
// costs a tenth of the paint.
struct Face {
  QFont font;
  QFontMetricsF metrics;
  double ascent;
  double descent;
};

// Faces by the fields that make the font. Lines are painted on the interface
// thread only, and a page uses a handful of styles.
const Face& faceOf(const TextStyle& style) {
  TextStyle key;
  key.fontFamily = style.fontFamily;
  key.fontSize = style.fontSize;
  key.fontWeight = style.fontWeight;
  key.letterSpacing = style.letterSpacing;
  key.underline = style.underline;
  // Never destroyed: fonts must not outlive the font database at exit.
  static auto& faces = *new std::vector<std::pair<TextStyle, std::unique_ptr<Face>>>;
  for (const auto& [known, face] : faces) {
    if (known == key) return *face;
  }
  constexpr std::size_t kKept = 16;
  if (faces.size() >= kKept) faces.clear();
  const QFont font = key.toFont();
  const QFontMetricsF metrics(font);
  faces.emplace_back(key, std::make_unique<Face>(Face{font, metrics, metrics.ascent(), metrics.descent()}));
  return *faces.back().second;
}

double baselineOf(const Face& face, double top, double height) {
  return top + (height - (face.ascent + face.descent)) / 2 + face.ascent;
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
    const Face& face = faceOf(runStyle);
    // Measuring shapes the run once more: only a background or a run after it needs the width.
    const bool measured = runStyle.backgroundColor || &span != &*last;
    const double advance = measured ? face.metrics.horizontalAdvance(run) : 0;
    if (runStyle.backgroundColor) painter.fillRect(QRectF(x, top, advance, height), *runStyle.backgroundColor);
    painter.setFont(face.font);
    painter.setPen(runStyle.color.value_or(QColor(Qt::black)));
    painter.drawText(QPointF(x, baselineOf(face, top, height)), run);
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
    x += faceOf(style.merge(span.style)).metrics.horizontalAdvance(text.mid(span.start, span.end - span.start));
  }
  return found;
}

QString TextLinePainter::bubbleText(int count) { return count >= 10 ? QStringLiteral("9+") : QString::number(count); }
