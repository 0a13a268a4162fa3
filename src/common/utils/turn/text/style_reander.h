#pragma once
// Styled spans of a line and the user's underlines. Every reader text uses
// one text scaler of factor 1.0, so the system's text scale never changes a
// page's layout.

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/text_painter.h"

#include <QStringView>

#include <span>
#include <vector>

// A run of a line's text in one style, or the comment bubble after a
// commented paragraph.
struct TextSpan {
  enum class Kind { text, commentBubble };

  Kind kind = Kind::text;
  int start = 0;  // within the line's data
  int end = 0;    // exclusive
  TextStyle style;
  SectionSignPtr sign;  // of the bubble

  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct TextScaler {
  double factor = 1.0;
  double scale(double fontSize) const { return fontSize * factor; }
};

class StyleReander {
 public:
  static constexpr TextScaler textScaler{1.0};
  static constexpr unsigned kHighlightColor = 0xFFA1A4B0;

  // Spans of text in style, decorated by styles (ranges within text).
  static std::vector<TextSpan> reander(const TextStyle& style, const std::vector<InLineStyle>& styles,
                                       QStringView text);
  // One span [start, end) in style decorated by styleSet, in the order its
  // styles joined: the last one shows.
  static TextSpan makStyleText(const TextStyle& style, int start, int end, const std::vector<InLineStyle>& styleSet);
  // Lines that a selection from start to end covers, in order.
  static std::vector<Line*> findLine(QPointF start, QPointF end, std::span<Paragraphs* const> pages);
  // Underlines the selection from start to end. style, strut and width are
  // those the pages were laid out with.
  static void reanderUnderline(std::span<Paragraphs* const> pages, const TextStyle& style, const StrutStyle& strut,
                               double width, QPointF start, QPointF end,
                               const TextLayouter& layouter = TextLayouter::standard());
};
