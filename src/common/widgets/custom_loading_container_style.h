#pragma once
// The blocking loading overlay's design numbers: its ring's colours, the card and the dim.

#include <QColor>

namespace loading_container_style {

inline const QColor kAccentBlue{0x44, 0x8A, 0xFF};
inline const QColor kPaleBlue{0xBB, 0xDE, 0xFB};
inline const QColor kDim{0, 0, 0, 51};  // black at 20 %
inline const QColor kShadowRing{0, 0, 0, 4};
inline const QColor kCard{Qt::white};
inline const QColor kText{0x33, 0x33, 0x33};
constexpr int kCardPadding = 24;
constexpr int kCardRadius = 12;
constexpr int kShadowBlur = 6;
constexpr int kFrameMs = 16;

}  // namespace loading_container_style
