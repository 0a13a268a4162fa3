/*
 * Plain constants, shared by the classification page and its drop-down menu so that both draw to
 * the same measures.
 */
#pragma once
// Sizes, durations and colours of the classification page.

#include <QColor>

namespace classify_style {
inline constexpr int kTopBarHeight = 56;
inline constexpr int kCurrentTabFont = 20;
inline constexpr int kTabFont = 18;
inline constexpr int kFilterBarHeight = 40;
inline constexpr int kHeaderFont = 15;
inline constexpr int kCategoryTitleFont = 14;
inline constexpr int kChipSpacing = 5;
inline constexpr int kChipRunSpacing = 8;
inline constexpr int kPanelMs = 300;
// The darkest the scrim gets, with the panel fully open: 255 * 0.26, cut to an alpha of 66.
inline constexpr double kScrimOpacity = 0.26;
inline constexpr double kAspectRatio = 0.7;
inline const QColor kAccent{0x5C, 0x78, 0xFF};
}  // namespace classify_style
