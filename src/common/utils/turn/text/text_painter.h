#pragma once
// What the paginator needs of a laid-out text: per-line metrics and hit
// testing. The client lays out with QTextLayout; tests use a fixed-advance fake
// so that page numbers are exact.

#include "common/utils/turn/text/text_style.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

// One laid-out line, in the coordinates of the whole text (y down from its top).
struct LineMetrics {
  double left = 0;
  double width = 0;  // of the visible text, trailing blanks not counted
  double baseline = 0;
  double ascent = 0;        // baseline - top, leading included
  double descent = 0;       // bottom - baseline, leading included
  bool hardBreak = false;   // ends a paragraph, or the text
  int charBeginOffset = 0;  // UTF-16 offsets into the text
  int charEndOffset = 0;    // just past the last non-blank unit

  double top() const { return baseline - ascent; }
  double bottom() const { return baseline + descent; }
};

// A text laid out once at one width.
class TextPainter {
 public:
  virtual ~TextPainter() = default;

  virtual const std::vector<LineMetrics>& computeLineMetrics() const = 0;
  virtual double width() const = 0;  // the width it was laid out at
  virtual double height() const = 0;
  // The text position nearest to point (x along the line at point's y).
  virtual int getPositionForOffset(QPointF point) const = 0;
};

class TextLayouter {
 public:
  virtual ~TextLayouter() = default;

  // Lays text out with style and strut, left to right and start aligned,
  // breaking lines at maxWidth and at every "\n".
  virtual std::unique_ptr<TextPainter> layout(const QString& text, const TextStyle& style, const StrutStyle& strut,
                                              double maxWidth) const = 0;

  // The client's layouter, on QTextLayout.
  static const TextLayouter& standard();
};
