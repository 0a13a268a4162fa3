/*
 * A proxy style that drops the hover and focus looks of tool buttons by editing what reaches the
 * base style, and leaves the rest of the drawing to that base.
 */
#include "common/widgets/icon_button_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOptionToolButton>

IconButtonStyle::IconButtonStyle() : QProxyStyle() { setParent(qApp); }

QStyle* IconButtonStyle::shared() {
  // The guarded pointer turns null when the application deletes the style as its child, so a later
  // call makes a new one instead of returning a dangling pointer.
  static QPointer<IconButtonStyle> style;
  if (!style) style = new IconButtonStyle;
  return style;
}

void IconButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const {
  if (control == CC_ToolButton) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
      // The caller's option is const, so the flags are cleared on a copy; the pressed flag stays,
      // and the pressed panel with it.
      QStyleOptionToolButton plain(*button);
      plain.state &= ~(State_MouseOver | State_HasFocus);
      QProxyStyle::drawComplexControl(control, &plain, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void IconButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (element == PE_FrameFocusRect) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}
