/*
 * Builds a flat white icon button; the tap callback lives in a connection bound to the button, so
 * it goes with it, and an empty callback does nothing.
 */
#include "common/utils/panel/panel_icon_button.h"

#include "common/widgets/material_icon.h"

#include <QToolButton>

QToolButton* panelIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent) {
  auto* button = new QToolButton(parent);
  MaterialIcon::applyTo(button, icon);
  button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
  QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return button;
}
