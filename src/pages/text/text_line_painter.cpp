#include "pages/text/text_line_painter.h"

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/style_reander.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>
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

// How far a run moves the pen: its shaped advance, letter spacing included.
double advanceOf(const Face& face, const QString& run) { return face.metrics.horizontalAdvance(run); }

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
    const double advance = measured ? advanceOf(face, run) : 0;
    if (runStyle.backgroundColor) painter.fillRect(QRectF(x, top, advance, height), *runStyle.backgroundColor);
    painter.setFont(face.font);
    painter.setPen(runStyle.color.value_or(QColor(Qt::black)));
    painter.drawText(QPointF(x, baselineOf(face, top, height)), run);
    x += advance;
  }
}

std::vector<double> TextLinePainter::positions(const Line& line, const TextStyle& style) {
  const QString text = line.data();
  std::vector<double> xs{0};
  xs.reserve(size_t(text.size()) + 1);
  double x = 0;
  for (const TextSpan& span : line.buildSpan()) {
    if (span.kind != TextSpan::Kind::text || span.end <= span.start) continue;
    const QString run = text.mid(span.start, span.end - span.start);
    const Face& face = faceOf(style.merge(span.style));
    // The run shaped as drawText shapes it: the pen stands where the layout's cursor does.
    QTextLayout layout(run, face.font);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine shaped = layout.createLine();
    if (shaped.isValid()) shaped.setLineWidth(std::numeric_limits<int>::max() / 4.0);
    layout.endLayout();
    for (int i = 1; i < run.size(); ++i) xs.push_back(x + (shaped.isValid() ? shaped.cursorToX(i) : 0));
    x += advanceOf(face, run);
    xs.push_back(x);
  }
  // Positions the spans leave out (none do) stand at the end.
  while (xs.size() < size_t(text.size()) + 1) xs.push_back(x);
  return xs;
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
    x += advanceOf(faceOf(style.merge(span.style)), text.mid(span.start, span.end - span.start));
  }
  return found;
}

QString TextLinePainter::bubbleText(int count) { return count >= 10 ? QStringLiteral("9+") : QString::number(count); }
