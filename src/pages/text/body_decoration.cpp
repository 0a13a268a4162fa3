#include "pages/text/body_decoration.h"

#include "common/utils/turn/text/data2_paragraphs.h"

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
  d.padding = QMarginsF(kPadding, kPadding + kTopInset, kPadding, kPadding + kBottomInset);
  d.size = size;
  d.lineHeight = Data2Paragraphs::getHeight(size, d.strutStyle, d.style);
  return d;
}

void BodyDecoration::reFontSize(double fontSize) {
  style.fontSize = fontSize;
  strutStyle = strutOf(style);
  lineHeight = Data2Paragraphs::getHeight(size, strutStyle, style);
}

bool BodyDecoration::resize(QSizeF newSize) {
  if (newSize == size) return false;
  size = newSize;
  return true;
}
