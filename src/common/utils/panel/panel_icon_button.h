#pragma once
// A white icon button of the readers' bottom panels.

#include <QString>

#include <functional>

class QToolButton;
class QWidget;

QToolButton* panelIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent);
