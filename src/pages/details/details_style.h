#pragma once
// Sizes, durations and colours of the book details page and its bottom bar.

#include <QColor>

namespace details_style {
inline const QColor kAccent{0x5C, 0x78, 0xFF};
inline constexpr int kExpandedHeader = 260;
inline constexpr int kCollapsedHeader = 56;
inline constexpr double kPullTrigger = 45;
inline constexpr int kTitleFont = 20;
inline constexpr int kHeadingFont = 17;
inline constexpr int kStyleTagHeight = 25;
inline constexpr int kMaxStyleTags = 7;
inline constexpr int kRecommendations = 6;
inline constexpr double kRecommendAspect = 0.7;
inline constexpr double kSheetHeightFraction = 0.7;
inline constexpr int kCommentPreview = 3;

inline constexpr int kBarHeight = 60;
inline constexpr int kStripPositions = 20;
inline constexpr int kCardsBeforeCurrent = 3;
inline constexpr int kWideMargin = 65;
inline constexpr int kNarrowMargin = 15;
inline constexpr int kCardFont = 12;
inline constexpr int kCatalogueFont = 9;
inline constexpr int kFillMs = 200;
inline constexpr qint64 kModeBackMs = 3000;
}  // namespace details_style
