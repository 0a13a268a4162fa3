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

namespace {

// The columns follow the width of the window the grid is shown in, read at each
// layout: a grid made before its page is in the window would otherwise keep the
// width of a window it never lies in.
class WindowGridDelegate : public platform::GridDelegate {
 public:
  WindowGridDelegate(QWidget* context, double aspectRatio) : context_(context), aspectRatio_(aspectRatio) {}

  platform::GridLayout layoutFor(double crossAxisExtent) const override {
    const QWidget* window = context_ ? context_->window() : nullptr;
    const double screenWidth = window && window != context_ ? window->width() : crossAxisExtent;
    return CustomSliverGridDelegate(screenWidth, kSpacing, kSpacing, aspectRatio_, kReferenceTileWidth)
        .layoutFor(crossAxisExtent);
  }

 private:
  QPointer<QWidget> context_;
  double aspectRatio_;
};

}  // namespace

NewPullOrdinaryRefreshWidget::Builder builder(NewPullItems<ClassPage>* items, double aspectRatio) {
  QPointer<NewPullItems<ClassPage>> guarded(items);
  return [guarded, aspectRatio](QWidget* context) {
    auto delegate = std::make_shared<WindowGridDelegate>(context, aspectRatio);
    // The card opens the details page by itself.
    auto build = NewPullRows::grid<ClassPage>(
        guarded, [](const ClassPage& page, QWidget* parent) -> QWidget* { return card(page, parent); }, {},
        std::move(delegate), QMarginsF(2, 2, 2, 2));
    return build(context);
  };
}

}  // namespace BookCardGrid
