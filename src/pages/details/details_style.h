#pragma once
// Sizes, durations and colours of the book details page and its bottom bar.

#include "common/widgets/painted_shadow.h"

#include <QColor>

namespace details_style {
inline const QColor kAccent{0x5C, 0x78, 0xFF};
inline constexpr int kExpandedHeader = 260;
inline constexpr int kCollapsedHeader = 56;
inline constexpr double kPullTrigger = 45;
inline constexpr int kTitleFont = 20;
inline constexpr int kTitleLines = 2;
inline constexpr int kBarTitleWidth = 200;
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
// The raised surfaces of the bar: the catalogue button (elevation 4) and the cards.
inline const ShadowLook kCatalogueShadow{.blur = 8, .offset = {0, 1}, .colour = QColor(0, 0, 0, 60), .radius = 0};
inline const ShadowLook kCardShadow{.blur = 4, .offset = {0, 1}, .colour = QColor(0, 0, 0, 60), .radius = 3};
inline constexpr qint64 kModeBackMs = 3000;
}  // namespace details_style
