/*
 * Shows one of two faces, or neither: a grid of recommended books, or a heading over the cover of
 * a comic that has no recommendations. update() decides which one applies, has showCards() or
 * showReadNow() build or refresh it, then sets the visibility of whatever has been made so far. A
 * face no longer needed is hidden and kept for a later update.
 */
#include "pages/details/widget/recommendations_block.h"

#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/open_container_wrapper.h"
#include "data/entities/book_type.h"
#include "pages/details/details_style.h"
#include "pages/details/widget/details_pieces.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

RecommendationsBlock::RecommendationsBlock(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  const int margin = details_style::kBlockMargin;
  column_->setContentsMargins(margin, margin, margin, margin);
}

void RecommendationsBlock::update(const QList<ClassPage>& books, const BookDetailResponse& book) {
  const bool readNow = books.isEmpty() && bookTypeOf(book.bookType) == BookType::comic;
  // An empty list still goes through once a grid exists, so that its old cards are dropped; before
  // that, nothing is built for it.
  if (!books.isEmpty() || grid_) showCards(books);
  if (readNow) showReadNow(book.bookCover.value_or(QString()));
  // The heading and the grid are made together, so one check covers both; the same holds for
  // readNow_ and cover_ below.
  if (heading_) {
    heading_->setVisible(!books.isEmpty());
    grid_->setVisible(!books.isEmpty());
  }
  if (readNow_) {
    readNow_->setVisible(readNow);
    cover_->setVisible(readNow);
  }
}

void RecommendationsBlock::showCards(const QList<ClassPage>& books) {
  using namespace details_style;
  if (!heading_) {
    heading_ = details_pieces::plainLabel(QStringLiteral("推荐"), kHeadingFont, true, this,
                                          QStringLiteral("RecommendHeading"));
    column_->addWidget(heading_);
    grid_ = new QWidget(this);
    cells_ = new QGridLayout(grid_);
    cells_->setSpacing(int(BookCardGrid::kSpacing));
    cells_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(grid_);
  }
  // cards_ and shown_ run in parallel: card i shows book i. Each change has to be made to both.
  while (cards_.size() > books.size()) {
    details_pieces::discard(cards_.takeLast());
    shown_.removeLast();
  }
  for (int i = 0; i < books.size(); ++i) {
    // Books are compared place by place. Going from A, B, C to B, C drops the last card and makes
    // two new ones, since both remaining places now hold another book.
    if (i < cards_.size() && shown_[i] == books[i]) continue;
    OpenContainerWrapper* card = BookCardGrid::card(books[i], grid_);
    if (i < cards_.size()) {
      details_pieces::discard(cards_[i]);
      cards_[i] = card;
      shown_[i] = books[i];
    } else {
      cards_ << card;
      shown_ << books[i];
    }
  }
  // The cards stay; the grid places them again.
  while (QLayoutItem* item = cells_->takeAt(0)) delete item;
  const double screen = window() ? window()->width() : kPhoneWidth;
  const double width = screen - 2 * kBlockMargin;
  const int columns = CustomSliverGridDelegate::columnsFor(screen, BookCardGrid::kReferenceTileWidth);
  // The gaps come off before the division: at a window width of 375 the margins leave 355, and
  // three columns share that less two gaps.
  const double tile = (width - (columns - 1) * BookCardGrid::kSpacing) / columns;
  for (int i = 0; i < cards_.size(); ++i) {
    // Rounded down, so the columns never add up to more than the width; a tile 100 wide becomes
    // 142 tall.
    cards_[i]->setFixedSize(int(tile), int(tile / kRecommendAspect));
    // Filled row by row: with three columns, card 4 lands in row 1, column 1, counted from 0.
    cells_->addWidget(cards_[i], i / columns, i % columns);
  }
}

void RecommendationsBlock::showReadNow(const QString& cover) {
  using namespace details_style;
  if (!readNow_) {
    readNow_ = details_pieces::plainLabel(Translation::tr(QStringLiteral("readNow")), kHeadingFont, true, this,
                                          QStringLiteral("ReadNow"));
    column_->addWidget(readNow_);
  }
  // An unchanged cover keeps its box, and with it the picture already loaded.
  if (cover_ && cover_->cover() == cover) return;
  auto* box = new details_pieces::CoverBox(cover, kReadNowCoverHeight, this);
  if (cover_) {
    column_->replaceWidget(cover_, box);
    details_pieces::discard(cover_);
  } else {
    column_->addWidget(box);
  }
  cover_ = box;
}
