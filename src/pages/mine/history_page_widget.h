#pragma once
// "阅读历史": the books the user has read, a paged grid from the service (its
// stored answer for a page when offline).

#include "data/entities/class_page.h"

#include <QWidget>

template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;

class HistoryPageWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 20;

  explicit HistoryPageWidget(QWidget* parent = nullptr);
  ~HistoryPageWidget() override;

  NewPullListController<ClassPage>* pullRefresherOrdinaryController() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  // Cards without id or cover are left out.
  static QList<ClassPage> shown(const QList<ClassPage>& page);

 private:
  NewPullListController<ClassPage>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};
