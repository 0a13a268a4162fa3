#pragma once
// The four button looks of the application.

#include <QColor>
#include <QMargins>
#include <QSize>
#include <QString>

#include <optional>

class QAbstractButton;
struct ShadowLook;

// A button look; a field left empty keeps the plain button's default.
struct ButtonStyle {
  std::optional<QColor> background;
  std::optional<QColor> foreground;
  std::optional<QColor> shadow;
  std::optional<QMargins> padding;
  std::optional<QSize> minimumSize;
  std::optional<int> animationMs;

  // The plain button's defaults under the light theme.
  static constexpr QMargins kDefaultPadding{24, 0, 24, 0};
  static constexpr QSize kDefaultMinimumSize{64, 40};
  static constexpr int kDefaultAnimationMs = 200;
  static constexpr int kCornerRadius = 20;

  QColor resolvedBackground() const;
  QColor resolvedForeground() const;
  QColor resolvedShadow() const;
  QMargins resolvedPadding() const { return padding.value_or(kDefaultPadding); }
  QSize resolvedMinimumSize() const { return minimumSize.value_or(kDefaultMinimumSize); }

  QString styleSheet() const;
  // The shadow of elevation 1 in the shadow colour.
  ShadowLook shadowLook() const;
  // Style sheet, minimum size and that shadow, painted (never a graphics effect, which
  // would paint blank inside a fading parent).
  void applyTo(QAbstractButton* button) const;
};

class ButtonStyles {
 public:
  static ButtonStyle getButtonStyle();   // orange, white text
  static ButtonStyle getWiteStyle();     // light grey
  static ButtonStyle getNoShapeStyle();  // white text, no fill of its own
  static ButtonStyle getDisabledStyle(QMargins padding, std::optional<QSize> size = std::nullopt);  // grey, black text
};
