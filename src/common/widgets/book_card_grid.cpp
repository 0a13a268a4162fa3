#include "common/widgets/book_card_grid.h"

#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/widgets/open_container_wrapper.h"

#include <QPointer>

namespace BookCardGrid {

OpenContainerWrapper* card(const ClassPage& page, QWidget* parent, bool withRecommendation) {
  OpenContainerWrapper::Card card{.bookId = page.bookId.value_or(QString()),
                                  .cover = page.cover.value_or(QString()),
                                  .bookType = page.bookType,
                                  .title = page.title.value_or(QString()),
                                  .updateTo = page.updateTo,
                                  .recommendation = withRecommendation ? page.recommendation : std::nullopt,
                                  .bookStatus = page.bookStatus,
                                  .radius = kCornerRadius,
                                  .closedBuilder = {}};
  return new OpenContainerWrapper(std::move(card), parent);
}

NewPullOrdinaryRefreshWidget::Builder builder(NewPullItems<ClassPage>* items, double aspectRatio) {
  QPointer<NewPullItems<ClassPage>> guarded(items);
  return [guarded, aspectRatio](QWidget* context) {
    const QWidget* window = context ? context->window() : nullptr;
    const double screenWidth = window ? window->width() : 375;
    auto delegate =
        std::make_shared<CustomSliverGridDelegate>(screenWidth, kSpacing, kSpacing, aspectRatio, kReferenceTileWidth);
    // The card opens the details page by itself.
    auto build = NewPullRows::grid<ClassPage>(
        guarded, [](const ClassPage& page, QWidget* parent) -> QWidget* { return card(page, parent); }, {},
        std::move(delegate), QMarginsF(2, 2, 2, 2));
    return build(context);
  };
}

}  // namespace BookCardGrid
