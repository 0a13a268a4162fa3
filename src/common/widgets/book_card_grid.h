#pragma once
// The grid of book cards that the shelf, classification, search and the details
// page's recommendations share: cards laid out by CustomSliverGridDelegate at the
// reference width 200 with spacings 10, each opening the book's details.

#include "data/entities/class_page.h"

#include <QList>
#include <QVariantList>

#include <memory>

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "platform/sliver.h"

class OpenContainerWrapper;

namespace BookCardGrid {

inline constexpr double kReferenceTileWidth = 200;
inline constexpr double kSpacing = 10;
inline constexpr double kCornerRadius = 4;

// A card that needs its id, cover and title; a record without them makes none.
OpenContainerWrapper* card(const ClassPage& page, QWidget* parent, bool withRecommendation = false);
// The paged list's grid of cards, tiles of the given aspect ratio, columns by the window's width.
NewPullOrdinaryRefreshWidget::Builder builder(NewPullItems<ClassPage>* items, double aspectRatio);

}  // namespace BookCardGrid
