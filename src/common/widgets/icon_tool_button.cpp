/*
 * Paints a resting icon button as one centred pixmap and hands every other state to the normal
 * tool button painting.
 */
#include "common/widgets/icon_tool_button.h"

#include "common/widgets/icon_button_style.h"

#include <QPainter>

IconToolButton::IconToolButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setStyle(IconButtonStyle::shared());
}

void IconToolButton::paintEvent(QPaintEvent* event) {
  // Each condition rules out something the shortcut would not draw, such as a panel or a menu
  // arrow.
  const bool resting = autoRaise() && toolButtonStyle() == Qt::ToolButtonIconOnly && isEnabled() && !isDown() &&
                       !isChecked() && !underMouse() && !hasFocus() && !menu();
  if (!resting) {
    QToolButton::paintEvent(event);
    return;
  }
  const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatioF());
  if (picture.isNull()) return;
  // Centring needs logical units: a 48 pixel picture at ratio 2 is 24 wide, so a button 40 wide
  // puts it at x = 8.
  const QSizeF shown = picture.deviceIndependentSize();
  QPainter(this).drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), picture);
}
