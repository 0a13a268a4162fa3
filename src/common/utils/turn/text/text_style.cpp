#include "common/utils/turn/text/text_style.h"

namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

// Weights on the 100..900 scale map onto Qt's 1..1000 scale one to one.
QFont::Weight qtWeight(int weight) { return QFont::Weight(std::clamp(weight, 1, 1000)); }

}  // namespace

TextStyle TextStyle::merge(const TextStyle& other) const {
  TextStyle merged = *this;
  take(merged.fontFamily, other.fontFamily);
  take(merged.fontSize, other.fontSize);
  take(merged.fontWeight, other.fontWeight);
  take(merged.letterSpacing, other.letterSpacing);
  take(merged.color, other.color);
  take(merged.backgroundColor, other.backgroundColor);
  take(merged.underline, other.underline);
  return merged;
}

QFont TextStyle::toFont() const {
  QFont font;
  if (fontFamily) font.setFamilies({*fontFamily});
  font.setPixelSize(qMax(1, qRound(fontSize.value_or(14.0))));
  font.setWeight(qtWeight(fontWeight.value_or(400)));
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing.value_or(0.0));
  font.setUnderline(underline.value_or(false));
  // Layout must not depend on the screen's hinting: positions are logical pixels.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}
