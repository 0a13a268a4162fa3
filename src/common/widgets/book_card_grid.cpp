#include "common/widgets/book_card_grid.h"

#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/widgets/open_container_wrapper.h"

namespace BookCardGrid {

OpenContainerWrapper* card(const ClassPage& page, QWidget* parent) {
  OpenContainerWrapper::Card card{.bookId = page.bookId.value_or(QString()),
                                  .cover = page.cover.value_or(QString()),
                                  .bookType = page.bookType,
                                  .title = page.title.value_or(QString()),
                                  .updateTo = page.updateTo,
                                  .recommendation = std::nullopt,
                                  .bookStatus = page.bookStatus,
                                  .radius = kCornerRadius,
                                  .closedBuilder = {}};
  return new OpenContainerWrapper(std::move(card), parent);
}

QList<ClassPage> pagesOf(const QVariantList& items) {
  QList<ClassPage> pages;
  pages.reserve(items.size());
  for (const QVariant& item : items) {
    if (item.canConvert<ClassPage>()) pages << item.value<ClassPage>();
  }
  return pages;
}

QVariantList itemsOf(const QList<ClassPage>& pages) {
  QVariantList items;
  items.reserve(pages.size());
  for (const ClassPage& page : pages) items << QVariant::fromValue(page);
  return items;
}

std::unique_ptr<platform::Sliver> sliver(QList<ClassPage> pages, double screenWidth, double aspectRatio) {
  auto delegate =
      std::make_shared<CustomSliverGridDelegate>(screenWidth, kSpacing, kSpacing, aspectRatio, kReferenceTileWidth);
  const int count = int(pages.size());
  return std::make_unique<platform::GridSliver>(
      count,
      [pages = std::move(pages)](int index, QWidget* parent) -> QWidget* { return card(pages.at(index), parent); },
      std::move(delegate));
}

}  // namespace BookCardGrid
