#pragma once
// The two shared text looks.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

struct TextLook {
  QColor color;
  bool underline = false;
  std::optional<QColor> decorationColor;

  // For a run of rich text: "color: …; text-decoration: underline; …".
  QString css() const;
  void applyTo(QWidget* widget) const;
};

class Styles {
 public:
  static const TextLook& linkStyle();     // blue, underlined in blue
  static const TextLook& defaultStyle();  // black
};
