/*
 * Turns a text look into CSS for rich text or into a widget's palette and font, and measures a
 * line's height by laying out a mixed Latin and Chinese sample, once per font key.
 */
#include "common/values/styles.h"

#include "common/values/app_theme.h"

#include <QHash>
#include <QPalette>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

QString TextLook::css() const {
  QString out = QStringLiteral("color: %1;").arg(cssColor(color));
  if (underline) {
    out += QStringLiteral(" text-decoration: underline; text-decoration-color: %1;")
               .arg(cssColor(decorationColor.value_or(color)));
  }
  return out;
}

void TextLook::applyTo(QWidget* widget) const {
  QPalette p = widget->palette();
  // Both roles are set because some widgets draw with WindowText and others with Text.
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  widget->setPalette(p);
  QFont f = widget->font();
  f.setUnderline(underline);
  widget->setFont(f);
}

const TextLook& Styles::linkStyle() {
  static const TextLook style{QColor(0x21, 0x96, 0xF3), true, QColor(0x21, 0x96, 0xF3)};
  return style;
}

const TextLook& Styles::defaultStyle() {
  static const TextLook style{QColor(Qt::black), false, std::nullopt};
  return style;
}

int TextMetrics::lineHeight(const QFont& font) {
  static QHash<QString, int> known;  // interface thread only
  const QString key = font.key();
  if (const auto found = known.constFind(key); found != known.cend()) return *found;
  // A line is as high as the tallest face its characters are drawn from.
  QTextLayout layout(QStringLiteral("Ag_\u4E2D"), font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  // Rounded up, since a box cut down to whole pixels would clip the line: 18.25 becomes 19.
  const int height = static_cast<int>(std::ceil(line.height()));
  known.insert(key, height);
  return height;
}
