/*
 * Turns the screen width into a column count and the grid's own width into tile sizes and strides,
 * so a grid narrower than the screen keeps its columns and gets smaller tiles.
 */
#include "common/utils/tools/custom_sliver_grid_delegate.h"

#include <algorithm>
#include <cmath>

CustomSliverGridDelegate::CustomSliverGridDelegate(double screenWidth, double mainAxisSpacing, double crossAxisSpacing,
                                                   double childAspectRatio, double referenceTileWidth)
    : screenWidth_(screenWidth),
      mainAxisSpacing_(mainAxisSpacing),
      crossAxisSpacing_(crossAxisSpacing),
      childAspectRatio_(childAspectRatio),
      referenceTileWidth_(referenceTileWidth) {}

int CustomSliverGridDelegate::columnsFor(double screenWidth, double referenceTileWidth) {
  // Written as negations so that a NaN also falls back to two columns instead of reaching the
  // integer cast.
  if (!(referenceTileWidth > 0) || !(screenWidth > 0)) return 2;
  return std::max(2, static_cast<int>(std::floor(screenWidth / referenceTileWidth)));
}

platform::GridLayout CustomSliverGridDelegate::layoutFor(double crossAxisExtent) const {
  const int columns = columnsFor(screenWidth_, referenceTileWidth_);
  // Three columns in an extent of 320 with spacing 10 leave 300 usable, so tiles are 100 wide and
  // start 110 apart.
  const double usable = std::max(0.0, crossAxisExtent - (columns - 1) * crossAxisSpacing_);
  const double width = usable / columns;
  const double height = childAspectRatio_ > 0 ? width / childAspectRatio_ : 0.0;
  platform::GridLayout layout;
  layout.crossAxisCount = columns;
  layout.mainAxisStride = mainAxisSpacing_ + height;
  layout.crossAxisStride = crossAxisSpacing_ + width;
  layout.childMainAxisExtent = height;
  layout.childCrossAxisExtent = width;
  return layout;
}
