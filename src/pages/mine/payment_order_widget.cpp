#include "pages/mine/payment_order_widget.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/widgets/back_app_bar.h"
#include "data/repositories/payment_repository.h"
#include "pages/mine/avatar.h"
#include "pages/mine/store_views.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The order's picture in a 58 x 58 square; the default face without one.
class OrderPicture : public Avatar {
 public:
  explicit OrderPicture(const QString& url, QWidget* parent) : Avatar(29, parent) { setUrl(url); }
};

}  // namespace

QWidget* PaymentOrderWidget::row(const OrderItemVO& order, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("OrderRow"));
  row->setFixedHeight(kRowHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* picture = new OrderPicture(order.imageUrl.value_or(QString()), row);
  picture->setObjectName(QStringLiteral("OrderPicture"));
  auto* left = new QWidget(row);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->addWidget(picture, 0, Qt::AlignCenter);
  layout->addWidget(left, 2);
  auto* right = new QWidget(row);
  auto* grid = new QGridLayout(right);
  grid->setContentsMargins(20, 20, 20, 20);
  // Every text on one line, cut with an ellipsis where its box ends.
  auto* title = elidedLabel(order.title.value_or(QString()), 14, right);
  title->setFixedWidth(150);
  grid->addWidget(title, 0, 0, 1, 3);
  auto* orderId = elidedLabel(order.orderId.value_or(QString()), 10, right);
  orderId->setObjectName(QStringLiteral("OrderId"));
  orderId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(orderId, 0, 3, 1, 2);
  auto* price = elidedLabel(QStringLiteral("漫币:") + order.price.value_or(QString()), 10, right);
  auto* time = elidedLabel(QStringLiteral("时间:") + order.orderTime.value_or(QString()), 10, right);
  time->setObjectName(QStringLiteral("OrderTime"));
  // The time whole (date and time of day), the price the rest; only a row too narrow
  // for the time cuts it.
  auto* second = new QHBoxLayout;
  second->setSpacing(6);
  price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  time->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  second->addWidget(price, 1);
  second->addWidget(time, 0);
  grid->addLayout(second, 1, 0, 1, 5);
  // Five equal columns for the first line, whatever the texts.
  orderId->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
  layout->addWidget(right, 8);
  return row;
}

PaymentOrderWidget::PaymentOrderWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PaymentOrderWidget"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#PaymentOrderWidget { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new BackAppBar(QStringLiteral("消费记录"), this));
  controller_ = new NewPullListController<OrderItemVO>(
      [](int page) -> QCoro::Task<std::optional<QList<OrderItemVO>>> {
        // Built apart: GCC 12 destroys a braced argument of a co_await twice.
        QueryOrderPageRequest request{.pageNum = QString::number(page)};
        const QueryOrderPageResponse answer = co_await PaymentRepository::queryOrderPage(std::move(request));
        co_return answer.list;
      },
      this);
  list_ = new NewPullOrdinaryRefreshWidget(
      controller_, NewPullRows::list<OrderItemVO>(controller_->items(), &row, {}, kRowHeight), true, true, this);
  column->addWidget(list_, 1);
}

PaymentOrderWidget::~PaymentOrderWidget() { controller_->items()->clear(); }
