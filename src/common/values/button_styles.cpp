/*
 * Resolves a button look, whose fields may be empty, against the light theme and the plain
 * button's defaults, then puts it on a button as a style sheet, a minimum size and a painted
 * shadow. The factory functions at the end set just the fields in which their look differs, so
 * what they leave empty is decided when the look is resolved.
 */
#include "common/values/button_styles.h"

#include "common/values/app_theme.h"

#include "common/widgets/painted_shadow.h"

#include <QAbstractButton>

QColor ButtonStyle::resolvedBackground() const { return background.value_or(AppTheme::light().pageBackground); }

QColor ButtonStyle::resolvedForeground() const { return foreground.value_or(AppTheme::light().schemePrimary); }

QColor ButtonStyle::resolvedShadow() const { return shadow.value_or(QColor(Qt::black)); }

// Markers are filled by number, not by place in the text: %8, the corner radius, stands in the
// first rule but is filled last. The four paddings go in as top, right, bottom, left, the order
// style sheets read them. The pressed fill is the background darkened by a factor of 1.1.
QString ButtonStyle::styleSheet() const {
  const QMargins p = resolvedPadding();
  const QColor bg = resolvedBackground();
  return QStringLiteral(
             "QAbstractButton { background: %1; color: %2; border: none; border-radius: %8px; "
             "padding: %3px %4px %5px %6px; }\n"
             "QAbstractButton:pressed { background: %7; }\n")
      .arg(cssColor(bg), cssColor(resolvedForeground()))
      .arg(p.top())
      .arg(p.right())
      .arg(p.bottom())
      .arg(p.left())
      .arg(cssColor(bg.darker(110)))
      .arg(kCornerRadius);
}

ShadowLook ButtonStyle::shadowLook() const {
  QColor colour = resolvedShadow();
  // A shadow colour that was set keeps its own alpha; just the default black is thinned, to 64 of
  // 255.
  if (!shadow) colour.setAlpha(64);  // the default black shadow at elevation 1 is faint
  return ShadowLook{.blur = 3, .offset = {0, 1}, .colour = colour, .radius = kCornerRadius};
}

void ButtonStyle::applyTo(QAbstractButton* button) const {
  // The shadow is painted under the surface, in a margin kept for it inside the button.
  const ShadowLook look = shadowLook();
  // The margins and the painted shadow come from the same look, so the room kept matches what is
  // painted; change both together.
  const QMargins room = PaintedShadow::margins(look);
  button->setStyleSheet(styleSheet() + QStringLiteral("QAbstractButton { margin: %1px %2px %3px %4px; }\n")
                                           .arg(room.top())
                                           .arg(room.right())
                                           .arg(room.bottom())
                                           .arg(room.left()));
  button->setMinimumSize(resolvedMinimumSize());
  PaintedShadow::install(button, look);
}

ButtonStyle ButtonStyles::getButtonStyle() {
  ButtonStyle style;
  style.background = QColor(0xFE, 0x8C, 0x28);
  style.foreground = QColor(Qt::white);
  // A set but zero padding, unlike an empty field, which would resolve to 24 at left and right.
  style.padding = QMargins();
  style.animationMs = ButtonStyle::kDefaultAnimationMs;
  return style;
}

ButtonStyle ButtonStyles::getWiteStyle() {
  ButtonStyle style;
  style.background = QColor(0xEC, 0xEE, 0xF0);
  return style;
}

ButtonStyle ButtonStyles::getNoShapeStyle() {
  ButtonStyle style;
  style.foreground = QColor(Qt::white);
  // fromRgba keeps the alpha byte, here 0x66 or 102 of 255; the QColor constructor taking a QRgb
  // would drop it.
  style.shadow = QColor::fromRgba(0x66BBBFCF);
  style.padding = QMargins();
  style.animationMs = ButtonStyle::kDefaultAnimationMs;
  return style;
}

ButtonStyle ButtonStyles::getDisabledStyle(QMargins padding, std::optional<QSize> size) {
  ButtonStyle style;
  style.background = QColor(0xDB, 0xD3, 0xD3);
  style.foreground = QColor(Qt::black);
  style.shadow = QColor::fromRgba(0x66BBBFCF);
  style.padding = padding;
  // Without a size the field stays empty and resolves to the default 64 by 40.
  style.minimumSize = size;
  style.animationMs = ButtonStyle::kDefaultAnimationMs;
  return style;
}
