#pragma once
// What the details page shows below the book: "推荐" over a grid of the recommended
// books' cards, as many columns as the window's width holds; for a comic with none,
// "readNow" over its cover. update() keeps the cards of the books it shows already
// and places them again for the window's width.

#include "data/entities/book_detail.h"
#include "data/entities/class_page.h"

#include <QList>
#include <QWidget>

class OpenContainerWrapper;
class QGridLayout;
class QLabel;
class QVBoxLayout;
namespace details_pieces {
class CoverBox;
}

class RecommendationsBlock : public QWidget {
 public:
  explicit RecommendationsBlock(QWidget* parent);

  using QWidget::update;
  void update(const QList<ClassPage>& books, const BookDetailResponse& book);

 private:
  void showCards(const QList<ClassPage>& books);
  void showReadNow(const QString& cover);

  QVBoxLayout* column_;
  // Each made when first needed.
  QLabel* heading_ = nullptr;
  QWidget* grid_ = nullptr;
  QGridLayout* cells_ = nullptr;
  QList<ClassPage> shown_;
  QList<OpenContainerWrapper*> cards_;
  QLabel* readNow_ = nullptr;
  details_pieces::CoverBox* cover_ = nullptr;
};
