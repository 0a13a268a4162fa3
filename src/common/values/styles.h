#pragma once
// The two shared text looks, and the height a line of text takes.

#include <QColor>
#include <QString>

#include <optional>

class QFont;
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

namespace TextMetrics {
// The height of one laid-out line of the client's text in `font`. Chinese is drawn by
// the CJK fallback of the Latin text font, whose ascent and descent are larger: a box
// as high as QFontMetrics::height() of the font alone cuts a line that mixes the two
// (the descent of "山行记_0.txt", and its underscore with it). Boxes of such text take this.
int lineHeight(const QFont& font);
}  // namespace TextMetrics
