#pragma once
// Spending coins on chapters, books and membership, and the consumption records.

#include "data/entities/store_orders.h"
#include "data/entities/store_payment.h"

#include <QCoro/QCoroTask>

class PaymentRepository {
 public:
  // Each needs an object as data; anything else fails the call.
  static QCoro::Task<PaymentResponse> payment(PaymentRequest request);
  static QCoro::Task<QueryOrderPageResponse> queryOrderPage(QueryOrderPageRequest request);
};
