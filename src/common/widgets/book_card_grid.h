#pragma once
// The grid of book cards that the shelf, classification, search and the details
// page's recommendations share: cards laid out by CustomSliverGridDelegate at the
// reference width 200 with spacings 10, each opening the book's details.

#include "data/entities/class_page.h"

#include <QList>
#include <QVariantList>

#include <memory>

#include "platform/sliver.h"

class OpenContainerWrapper;

namespace BookCardGrid {

inline constexpr double kReferenceTileWidth = 200;
inline constexpr double kSpacing = 10;
inline constexpr double kCornerRadius = 4;

// A card that needs its id, cover and title; a record without them makes none.
OpenContainerWrapper* card(const ClassPage& page, QWidget* parent);
QList<ClassPage> pagesOf(const QVariantList& items);
QVariantList itemsOf(const QList<ClassPage>& pages);
// The grid of `pages` for a screen of `screenWidth`, tiles of the given aspect ratio.
std::unique_ptr<platform::Sliver> sliver(QList<ClassPage> pages, double screenWidth, double aspectRatio);

}  // namespace BookCardGrid
