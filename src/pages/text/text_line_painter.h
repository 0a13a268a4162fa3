#pragma once
// Draws laid-out lines from their records: the styled runs of a line's text
// (underlines and the follow-along highlight included), and where its comment
// bubble goes.

#include "common/utils/section/section_md5.h"
#include "common/utils/turn/text/text_style.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class Line;
class QPainter;
struct BodyDecoration;

class TextLinePainter {
 public:
  static constexpr double kBubble = 23;

  struct Bubble {
    QRectF box;
    SectionSignPtr sign;
  };

  // Paints `line` with its left edge at line.begin.x + origin.x and its box from
  // `top` to `top` + `height`.
  // Span styles say only what they change: they are taken over `style`, the body's.
  static void paint(QPainter& painter, const Line& line, const TextStyle& style, double originX, double top,
                    double height);
  // Where each position of the line's text stands as paint() lays its runs out, from the
  // line's left edge: xs[i] is the left of character i, xs[n] the end of the text, the
  // runs' letter spacing included. What a selection takes, shows and copies goes by it.
  static std::vector<double> positions(const Line& line, const TextStyle& style);
  // The bubble after the line's text, for a commented paragraph's last line; none otherwise.
  static std::vector<Bubble> bubbles(const Line& line, const TextStyle& style, double originX, double top,
                                     double height);
  // "1".."9", "9+" from 10 on.
  static QString bubbleText(int count);
};
