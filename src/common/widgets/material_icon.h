#pragma once
// Icons of the Material Design icon font, named by their ligature ("search",
// "open_in_new", "public_off"): the font turns the name into the glyph.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;
class QToolButton;

class MaterialIcon {
 public:
  static constexpr int kDefaultSize = 24;
  // The icon button's tap target around a default icon.
  static constexpr int kButtonSize = 48;

  static QFont font(int pixelSize = kDefaultSize);
  // Makes the button a flat icon button of `kButtonSize` showing the icon. It is the
  // pointer's: it takes no focus, so no focus frame is drawn on it when a sheet or a
  // layer hands the focus on, and it wears no hover panel (IconButtonStyle).
  static void applyTo(QToolButton* button, const QString& name, int pixelSize = kDefaultSize);
  // The glyph as an icon for buttons that show an icon beside their text.
  static QIcon icon(const QString& name, const QColor& color, int pixelSize = kDefaultSize);
  // Names the font has no glyph for ("home_outlined", "archive_outlined") are
  // drawn from our own assets.
  static void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color,
                    int pixelSize = kDefaultSize);
  static bool hasAsset(const QString& name);
};
