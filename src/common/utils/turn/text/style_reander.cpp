/*
 * Turns style ranges on a line into drawable spans, and turns a selection on the page into such
 * ranges. reanderUnderline finds the lines a selection touches, converts its end points to text
 * positions by laying those lines out again, and stores ranges in each line's inLineStyle. When
 * the line is drawn, Line::buildSpan passes them to reander, which cuts the text wherever the set
 * of covering styles changes.
 */
#include "common/utils/turn/text/style_reander.h"

#include "common/utils/section/white_space.h"

#include <algorithm>

std::vector<TextSpan> StyleReander::reander(const TextStyle& style, const std::vector<InLineStyle>& styles,
                                            QStringView text) {
  std::vector<TextSpan> spans;
  const int n = int(text.size());
  // Leading blanks (the paragraph indent) never take a decoration.
  const int a = int(WhiteSpace::leadingCount(text));
  if (a > 0) spans.push_back({TextSpan::Kind::text, 0, a, style, nullptr});
  if (styles.empty()) {
    if (a < n) spans.push_back({TextSpan::Kind::text, a, n, style, nullptr});
    return spans;
  }

  // Active styles as indices into styles, in the order they joined.
  std::vector<std::size_t> active;
  // The styles in force before position q is examined. A span closed at q covers the text before
  // q, so it must use these and not the updated set.
  std::vector<std::size_t> snapshot;
  const auto addSpan = [&](int from, int to) {
    std::vector<InLineStyle> set;
    for (std::size_t i : snapshot) set.push_back(styles[i]);
    spans.push_back(makStyleText(style, from, to, set));
  };
  int c = a;
  // For ten characters without indent and an underline from 3 to 6, changes at 3 and 6 close the
  // spans 0 to 3 and 3 to 6, and the rest, 6 to 10, is added after the loop.
  for (int q = a; q <= n; ++q) {
    snapshot = active;
    bool changed = false;
    for (std::size_t i = 0; i < styles.size(); ++i) {
      const auto at = std::find(active.begin(), active.end(), i);
      const bool covers = styles[i].start <= q && q < styles[i].end;
      if (covers && at == active.end()) {
        active.push_back(i);
        changed = true;
      } else if (!covers && at != active.end()) {
        active.erase(at);
        changed = true;
      }
    }
    // A style already covering the first character after the indent changes the set at q == c; no
    // span is added then, as it would be empty.
    if (changed && q != c) {
      addSpan(c, q);
      c = q;
    }
  }
  if (c != n) addSpan(c, n);
  return spans;
}

TextSpan StyleReander::makStyleText(const TextStyle& style, int start, int end,
                                    const std::vector<InLineStyle>& styleSet) {
  TextStyle result = style;
  for (const InLineStyle& s : styleSet) {
    TextStyle decoration;
    if (s.type == InLineStyle::underline)
      decoration.underline = true;
    else if (s.type == InLineStyle::background)
      decoration.backgroundColor = QColor::fromRgba(kHighlightColor);
    else
      continue;
    result = style.merge(decoration);
  }
  return {TextSpan::Kind::text, start, end, result, nullptr};
}

std::vector<Line*> StyleReander::findLine(QPointF start, QPointF end, std::span<Paragraphs* const> pages) {
  std::vector<Line*> found;
  // A touched section may hold lines outside the selection, so each line is tested again. Merely
  // meeting an edge does not count: a selection from 30 to 50 takes the line at 30 to 60 but not
  // the one at 0 to 30.
  for (Section* section : Paragraphs::findSectionsBySelect(pages, start, end))
    for (const auto& line : section->lines)
      if (start.y() < line->end.y() && end.y() > line->begin.y()) found.push_back(line.get());
  return found;
}

namespace {

// The position within line's text at x, laid out as the line is drawn.
int positionInLine(const Line& line, double x, const TextStyle& style, const StrutStyle& strut, double width,
                   const TextLayouter& layouter) {
  // Must match Line::buidStyle, or x would be measured against other glyph positions than those
  // drawn.
  TextStyle lineStyle = style;
  if (line.full) lineStyle.letterSpacing = 0.0;
  const auto painter = layouter.layout(line.data(), lineStyle, strut, width);
  return painter->getPositionForOffset({x, painter->height()});
}

}  // namespace

void StyleReander::reanderUnderline(std::span<Paragraphs* const> pages, const TextStyle& style, const StrutStyle& strut,
                                    double width, QPointF start, QPointF end, const TextLayouter& layouter) {
  const std::vector<Line*> lines = findLine(start, end, pages);
  // Nothing touched means nothing to store, and front and back need a non-empty list.
  if (lines.empty()) return;
  Line* first = lines.front();
  Line* last = lines.back();
  const int i = positionInLine(*first, start.x(), style, strut, width, layouter);
  const int j = positionInLine(*last, end.x(), style, strut, width, layouter);
  if (lines.size() == 1) {
    first->inLineStyle.push_back({i, j, InLineStyle::underline});
    return;
  }
  const auto length = [](const Line* line) { return line->charEndOffset() - line->charBeginOffset(); };
  // Over three lines of 20 characters, a selection from position 5 in the first to 8 in the last
  // stores 5 to 20, 0 to 20 and 0 to 8.
  first->inLineStyle.push_back({i, length(first), InLineStyle::underline});
  for (std::size_t k = 1; k + 1 < lines.size(); ++k)
    lines[k]->inLineStyle.push_back({0, length(lines[k]), InLineStyle::underline});
  last->inLineStyle.push_back({0, j, InLineStyle::underline});
}
