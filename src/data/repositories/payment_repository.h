#pragma once
// Spending coins on chapters, books and membership, and the consumption records.

#include "data/entities/store_orders.h"
#include "data/entities/store_payment.h"

#include <QCoro/QCoroAsyncGenerator>

#include <QCoro/QCoroTask>

class PaymentRepository {
 public:
  // Each needs an object as data; anything else fails the call.
  static QCoro::Task<PaymentResponse> payment(PaymentRequest request);
  static QCoro::Task<QueryOrderPageResponse> queryOrderPage(QueryOrderPageRequest request);
  // The membership offers: the stored ones at once, then fresh ones when those are
  // older than a few seconds. A value without an object as data ends the stream with
  // an AnswerError; a failure with nothing stored with the HttpFailure.
  static QCoro::AsyncGenerator<QueryVipBuyRespones> queryVipBuy();
};
