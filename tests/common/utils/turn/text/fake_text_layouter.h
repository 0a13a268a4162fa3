/*
 * Gives layout tests a painter whose numbers can be worked out by hand. The layouter passes its
 * advance and line height to a new painter for each call; the painter cuts the text into lines in
 * its constructor and afterwards answers from the stored results, keeping no copy of the text. The
 * styles play no part in the outcome.
 */
#pragma once
// A layouter with a fixed advance per UTF-16 unit and a fixed line height, so
// that tests know every line and page exactly. Lines break at "\n" and after
// as many units as fit; a line's width and end leave trailing blanks out.

#include "common/utils/section/white_space.h"
#include "common/utils/turn/text/text_painter.h"

#include <cmath>

class FakeTextPainter final : public TextPainter {
 public:
  FakeTextPainter(const QString& text, double maxWidth, double advance, double lineHeight)
      : width_(maxWidth), advance_(advance) {
    // At least one unit per line, or the inner loop would never advance when maxWidth is below one
    // advance. A width of 355 with an advance of 10 gives 35 units.
    const int perLine = std::max(1, int(std::floor(maxWidth / advance)));
    double y = 0;
    qsizetype begin = 0;
    // An empty text gets no lines and height 0. A text ending in "\n" gets an empty last line,
    // because the search then starts at text.size() and finds nothing.
    while (!text.isEmpty()) {
      qsizetype end = text.indexOf(u'\n', begin);
      const bool last = end < 0;
      if (last) end = text.size();
      qsizetype start = begin;
      // The body runs once even when start equals end, so an empty paragraph still takes a line.
      do {
        const qsizetype stop = std::min(end, start + perLine);
        LineMetrics m;
        m.charBeginOffset = int(start);
        m.charEndOffset = int(WhiteSpace::trimmedEnd(text, start, stop));
        m.width = double(m.charEndOffset - start) * advance;
        m.ascent = lineHeight * 0.75;
        m.descent = lineHeight - m.ascent;
        m.baseline = y + m.ascent;
        // True for the last line of a paragraph, the text's final line included.
        m.hardBreak = stop == end;
        lengths_.push_back(int(stop - start));
        lines_.push_back(m);
        y += lineHeight;
        start = stop;
      } while (start < end);
      if (last) break;
      begin = end + 1;
    }
    height_ = y;
  }

  const std::vector<LineMetrics>& computeLineMetrics() const override { return lines_; }
  double width() const override { return width_; }
  double height() const override { return height_; }
  int getPositionForOffset(QPointF point) const override {
    if (lines_.empty()) return 0;
    std::size_t i = 0;
    while (i + 1 < lines_.size() && lines_[i].bottom() <= point.y()) ++i;
    // Rounds to the nearest boundary between units: with an advance of 10, x = 14 gives 1 and x =
    // 15 gives 2. The clamp keeps points beside the line on it.
    const int units = int(std::lround((point.x() - lines_[i].left) / advance_));
    return lines_[i].charBeginOffset + std::clamp(units, 0, lengths_[i]);
  }

 private:
  double width_;
  double advance_;
  double height_ = 0;
  std::vector<LineMetrics> lines_;
  // Units per line with trailing blanks counted, index for index with lines_, so a hit test can
  // land behind charEndOffset.
  std::vector<int> lengths_;
};

class FakeTextLayouter final : public TextLayouter {
 public:
  FakeTextLayouter(double advance = 10, double lineHeight = 40) : advance_(advance), lineHeight_(lineHeight) {}

  std::unique_ptr<TextPainter> layout(const QString& text, const TextStyle&, const StrutStyle&,
                                      double maxWidth) const override {
    return std::make_unique<FakeTextPainter>(text, maxWidth, advance_, lineHeight_);
  }

 private:
  double advance_;
  double lineHeight_;
};
