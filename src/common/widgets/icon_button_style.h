#pragma once
// The look of the flat icon buttons: the glyph, and the pressed panel while held. No
// hover panel and no focus frame: a button that lies under the pointer when the page
// above it closes (the sign-in page's back arrow stands where the details page's does)
// would come back framed, as if it held the focus.

#include <QProxyStyle>

class IconButtonStyle final : public QProxyStyle {
 public:
  // One for the application, gone with it.
  static QStyle* shared();

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

 private:
  IconButtonStyle();
};
