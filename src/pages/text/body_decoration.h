#pragma once
// The text metrics of the novel reader's body: style, strut, padding, body size
// and the height of one line.

#include "common/utils/turn/text/text_style.h"

#include <QMarginsF>
#include <QSizeF>

struct BodyDecoration {
  static constexpr double kPadding = 10;
  // The desktop has no status bar over the page; the page number and chapter
  // name at its top keep this space to themselves.
  static constexpr double kTopInset = 20;
  static constexpr double kBottomInset = 0;

  TextStyle style;
  StrutStyle strutStyle;
  QMarginsF padding;
  QSizeF size;
  double lineHeight = 0;

  // Black, 20, regular, letter spacing 1.5.
  static TextStyle baseStyle();
  static BodyDecoration createBodyDecoration(QSizeF size, const TextStyle& style);
  static StrutStyle strutOf(const TextStyle& style);

  double fontSize() const { return style.fontSize.value_or(20); }
  // The text area of a page.
  QSizeF pageSize() const {
    return {size.width() - padding.left() - padding.right(), size.height() - padding.top() - padding.bottom()};
  }
  void reFontSize(double fontSize);
  // Takes the new size when it differs; answers whether it did. The line height stays.
  bool resize(QSizeF newSize);
};
