#pragma once
// Sizes, durations and colours of the home tab and its channels.

#include <QColor>

namespace home_style {
inline constexpr int kTopSpacer = 46 + 3;  // the app bar's toolbar and a little air
inline constexpr int kSectionHeader = 40;
inline constexpr int kTitleFont = 14;
inline constexpr int kMoreFont = 13;
inline constexpr double kGridPadding = 10;
inline constexpr double kAspectRatio = 0.7;
inline constexpr int kOrdinaryBannerHeight = 250;
inline constexpr qint64 kBannerTurnMs = 4000;
inline constexpr int kNoteHeight = 17;
inline const QColor kScrolledBar{0xF8, 0xF5, 0xF5};
inline const QColor kSearchPillFill{0xE6, 0xE6, 0xE6};
inline constexpr int kTabBarHeight = 48;
// The header: 98 high expanded, the search bar 42 above its bottom; it collapses to the tab bar.
inline constexpr int kHeaderExpanded = 98;
inline constexpr int kSearchBarBottom = 42;
// A channel lies under the collapsed header; its top stays clear of the expanded one.
inline constexpr int kChannelTop = kHeaderExpanded - kTabBarHeight + kTopSpacer;
}  // namespace home_style
