#pragma once
// Sizes, durations and colours of the book details page and its bottom bar.

#include "common/widgets/painted_shadow.h"

#include <QColor>

namespace details_style {
inline const QColor kAccent{0x5C, 0x78, 0xFF};
inline const QColor kReadDisabled{0xBD, 0xBD, 0xBD};  // the read button of a book without chapters
// The page's body: its blocks and the texts, icons and lines they are made of.
inline const QColor kIcon{0x33, 0x33, 0x33};
inline const QColor kLine{0xEE, 0xEE, 0xEE};  // the dividers, and the cover's box before its picture
inline const QColor kLink{0x21, 0x96, 0xF3};
inline constexpr int kIconSize = 18;
inline constexpr int kTextFont = 13;
inline constexpr int kBlockMargin = 10;  // around each block, and between the feature's rows
inline constexpr int kBodyBottomMargin = 16;
inline constexpr int kFailedFaceMargin = 24;  // above and below the error face
inline constexpr int kBarSideMargin = 4;
inline constexpr int kBarTitleFont = 18;
// The shares of a row's width: the title beside the shelf; the status and count beside the author.
inline constexpr int kTitleShare = 7;
inline constexpr int kTitleShelfShare = 4;
inline constexpr int kStatusShare = 4;
inline constexpr int kAuthorShare = 6;
inline constexpr int kStyleTagSpacing = 6;  // between the chips and between their rows
inline constexpr char kStyleTagSheet[] = "border: 1px solid #CCCCCC; border-radius: 3px; padding: 0 6px;";
inline constexpr int kCommentRowPadding = 8;  // above and below each preview comment
inline constexpr int kCommentIconSize = 20;
inline constexpr int kReadNowCoverHeight = 200;
inline constexpr int kPhoneWidth = 375;  // what a part is laid out for before a window gives it its width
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
inline constexpr int kCatalogueIconSize = 24;
inline constexpr int kCataloguePadding = 6;  // above the icon and below the text
// The strip's share of the bar's width, against the catalogue button's 1.
inline constexpr int kStripShare = 8;
inline constexpr int kStripStart = 10;    // before the first card
inline constexpr int kStripPadding = 12;  // above and below the cards, their shadows' room included
inline constexpr int kCardMinWidth = 36;  // without its shadow's room
inline constexpr int kCardPadding = 8;    // at either side of a card's text
inline constexpr int kReadFont = 14;
inline constexpr int kReadMinWidth = 64;
inline constexpr int kReadWidthDivisor = 5;  // the read button takes a fifth of the bar
inline constexpr int kFillMs = 200;
// The raised surfaces of the bar: the catalogue button (elevation 4) and the cards.
inline const ShadowLook kCatalogueShadow{.blur = 8, .offset = {0, 1}, .colour = QColor(0, 0, 0, 60), .radius = 0};
inline const ShadowLook kCardShadow{.blur = 4, .offset = {0, 1}, .colour = QColor(0, 0, 0, 60), .radius = 3};
inline constexpr qint64 kModeBackMs = 3000;
}  // namespace details_style
