#pragma once
// Design numbers of the player page and the mini player.

#include "common/values/app_theme.h"

#include <QColor>

namespace player_style {

constexpr int kCoverWidth = 150;
constexpr int kCoverHeight = 170;
constexpr int kTimeFontSize = 17;
constexpr int kGapBelowSlider = 20;
constexpr double kPlayShare = 0.19;  // of the screen width
constexpr int kPlayMax = 72;
constexpr double kSkipShare = 0.09;
constexpr int kSkipMax = 35;
constexpr double kBottomGapShare = 0.1;  // of the screen height
constexpr int kInfoHeight = 30;
constexpr int kInfoFontSize = 14;
constexpr int kInfoBack = 5;  // characters shown before the spoken place
constexpr int kTurnMs = 3000;
constexpr double kChapterSheetShare = 0.7;
constexpr int kChapterNameFontSize = 16;

// The mini player.
constexpr int kMiniWidth = 100;
constexpr int kMiniHeight = 40;
constexpr int kMiniBottom = 100;
constexpr int kMiniEdge = 5;
constexpr int kMiniTopSnap = 118;
constexpr int kMiniTopLimit = 100;
constexpr int kCloseSize = 25;
constexpr int kMiniPlaySize = 30;
constexpr int kRingSize = 39;
constexpr int kMiniCoverSize = 35;
constexpr double kMiniOpacity = 0.54;

inline QColor primary() { return AppTheme::light().primary; }
// The theme's highest surface-container colour: a previous chapter that is not there.
inline QColor mutedPrevious() { return QColor(0xE6, 0xE0, 0xE9); }
// The theme's secondary colour: a next chapter that is not there.
inline QColor mutedNext() { return AppTheme::light().secondary; }
inline QColor infoBar() { return QColor(0x9E, 0x9E, 0x9E, 0x40); }
inline QColor infoText() { return QColor(0x61, 0x61, 0x61); }
// The line that says a chapter does not play.
inline QColor error() { return QColor(0xE5, 0x39, 0x35); }

}  // namespace player_style
