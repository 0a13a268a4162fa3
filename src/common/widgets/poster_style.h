#pragma once
// The share poster's design numbers: sizes of its pieces, its fonts and colours.

#include <QColor>

namespace poster_style {

constexpr double kLogoWidth = 60;
constexpr double kDividerHeight = 16;  // the line sits in the middle of its band
constexpr double kQrSide = 80;
constexpr double kQrQuietZone = 4;
constexpr double kCaptionGap = 6;
constexpr int kTitleFontSize = 26;
constexpr int kTextFontSize = 10;
constexpr int kShadowRings = 6;
inline const QColor kPlaceholder{255, 255, 255, 128};
inline const QColor kDivider{0xE0, 0xE0, 0xE0};
inline const QColor kTitleColor{0x21, 0x21, 0x21};
inline const QColor kTextColor{0x61, 0x61, 0x61};
inline const QColor kShadowRing{0, 0, 0, 10};

}  // namespace poster_style
