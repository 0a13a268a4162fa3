#pragma once
// Buying coins: the offers and channels, preparing an order with a payment channel
// and asking for its outcome.

#include "data/entities/store_recharge.h"
#include "data/repositories/answer.h"

#include <QString>

#include <QCoro/QCoroTask>

class Recharge {
 public:
  // The user's balance with the offers and channels; the network first, the stored
  // answer when offline or failing (one row for every user).
  static QCoro::Task<QueryTopUpInfoResponse> queryTopUpInfo();
  // Slower than other calls: the service creates the order with the channel first.
  static constexpr int kPreparePaySendTimeoutMs = 5000;
  static constexpr int kPreparePayReceiveTimeoutMs = 9000;

  // The envelope with its code kept for the caller and its data read.
  static QCoro::Task<TypedResponseInfo<PreparePayResponse>> preparePay(QString aggrPayType, QString id,
                                                                       QString payType);
  static QCoro::Task<ChargeResultResponse> queryPayResult(QString aggrPayType, QString payType, QString payOrderId,
                                                          QString receipt);
};
