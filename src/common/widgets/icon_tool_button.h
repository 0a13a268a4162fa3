#pragma once
// A flat button that shows only its icon, drawn straight from the icon's picture
// while at rest: the rows of a scrolling list repaint every button in view each
// frame, and the style's way costs several times the one picture. Hovered, pressed,
// checked, focused or disabled, the style draws it as any tool button.

#include <QToolButton>

class IconToolButton : public QToolButton {
  Q_OBJECT

 public:
  explicit IconToolButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
