#pragma once
// "消费记录": the user's coin spendings, a paged list of rows that are not tappable.

#include "data/entities/store_orders.h"

#include <QWidget>

template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;

class PaymentOrderWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 80;

  explicit PaymentOrderWidget(QWidget* parent = nullptr);
  ~PaymentOrderWidget() override;

  NewPullListController<OrderItemVO>* pullRefresherOrdinaryController() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  // One row of the list.
  static QWidget* row(const OrderItemVO& order, QWidget* parent);

 private:
  NewPullListController<OrderItemVO>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};
