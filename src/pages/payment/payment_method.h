#pragma once
// A way to pay for coins, made by the recharge page from one of the server's
// channels, and the outcome of its payment step.

#include "data/entities/store_recharge.h"

#include <QList>
#include <QString>

#include <optional>

struct PaymentMethod {
  static inline const QString kAlipay = QStringLiteral("ALIPAY");
  static inline const QString kWeChat = QStringLiteral("WX");
  static inline const QString kPayPal = QStringLiteral("PAYPAL");
  static inline const QString kContact = QStringLiteral("contact");
  static inline const QString kDirect = QStringLiteral("DIRECT");

  QString type;  // one of the four above
  QString name;
  bool ish5 = false;    // paid on a web page: the recharge page shows its busy overlay
  QString aggrPayType;  // "DIRECT": the SDK service; any other the web checkout

  bool isDirect() const { return aggrPayType == kDirect; }
  // The channels of the four known types, in the server's order; others are dropped.
  static QList<PaymentMethod> fromChannels(const QList<RechargeChannelVO>& channels);

  friend bool operator==(const PaymentMethod&, const PaymentMethod&) = default;
};

struct PayResult {
  QString orderId;
  std::optional<QString> receipt;
  bool paid = false;  // only a paid step is polled
};
