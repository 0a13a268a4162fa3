#pragma once
// The grid of book cards and of chapters: as many columns as the screen width holds
// tiles of the reference width (at least two), tiles sized from the grid's own width.

#include "platform/sliver.h"

class CustomSliverGridDelegate : public platform::GridDelegate {
 public:
  CustomSliverGridDelegate(double screenWidth, double mainAxisSpacing, double crossAxisSpacing, double childAspectRatio,
                           double referenceTileWidth);

  static int columnsFor(double screenWidth, double referenceTileWidth);
  platform::GridLayout layoutFor(double crossAxisExtent) const override;

 private:
  double screenWidth_;
  double mainAxisSpacing_;
  double crossAxisSpacing_;
  double childAspectRatio_;
  double referenceTileWidth_;
};
