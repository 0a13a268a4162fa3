#pragma once
// The shelf tab: the collected books as a paging grid of cards, ten a page in the
// order of the collected list. It follows the list on its next load, not by itself,
// and loads again when the user signs in or out.

#include "data/entities/class_page.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class CollectionService;
template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;
class UserService;

class ShelfPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 10;
  static constexpr double kAspectRatio = 0.7;

  ShelfPage(CollectionService& collection, UserService& user, QWidget* parent = nullptr);

  NewPullListController<ClassPage>* pullRefresherOrdinaryController() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }

  static QCoro::Task<std::optional<QList<ClassPage>>> getGrid(CollectionService& collection, int pageNum);

 private:
  NewPullListController<ClassPage>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};
