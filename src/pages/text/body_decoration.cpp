/*
 * Derives the reader's text metrics from a body size and a style. The strut and the line height
 * depend on the style, so a new font size goes through reFontSize(), which renews both.
 */
#include "pages/text/body_decoration.h"

#include "common/utils/turn/text/data2_paragraphs.h"

#include <vector>

namespace {

// The line height of a style at a width. A reader goes back and forth between
// a few font sizes, and measuring loads the font afresh each time.
double lineHeightOf(QSizeF size, const StrutStyle& strut, const TextStyle& style) {
  struct Measured {
    double width;
    StrutStyle strut;
    TextStyle style;
    double height;
  };
  static std::vector<Measured> measured;
  for (const Measured& m : measured) {
    if (m.width == size.width() && m.strut == strut && m.style == style) return m.height;
  }
  const double height = Data2Paragraphs::getHeight(size, strut, style);
  // At most eight measurements are kept, and the one stored first goes, however recently it was
  // used: with 1 to 8 stored, a ninth pushes out 1.
  if (measured.size() >= 8) measured.erase(measured.begin());
  measured.push_back({size.width(), strut, style, height});
  return height;
}

}  // namespace

TextStyle BodyDecoration::baseStyle() {
  TextStyle style;
  style.color = QColor(Qt::black);
  style.fontSize = 20;
  style.fontWeight = 400;
  style.letterSpacing = 1.5;
  return style;
}

StrutStyle BodyDecoration::strutOf(const TextStyle& style) {
  return StrutStyle{.fontSize = style.fontSize, .height = 1.0, .leading = 1.0, .forceStrutHeight = true};
}

BodyDecoration BodyDecoration::createBodyDecoration(QSizeF size, const TextStyle& style) {
  BodyDecoration d;
  d.style = style;
  d.strutStyle = strutOf(style);
  // The order is left, top, right, bottom, which gives 10, 30, 10 and 10. A body of 400 by 600
  // thus leaves a pageSize() of 380 by 560.
  d.padding = QMarginsF(kPadding, kPadding + kTopInset, kPadding, kPadding + kBottomInset);
  d.size = size;
  d.lineHeight = lineHeightOf(size, d.strutStyle, d.style);
  return d;
}

void BodyDecoration::reFontSize(double fontSize) {
  style.fontSize = fontSize;
  strutStyle = strutOf(style);
  lineHeight = lineHeightOf(size, strutStyle, style);
}

bool BodyDecoration::resize(QSizeF newSize) {
  if (newSize == size) return false;
  size = newSize;
  return true;
}
