/*
 * Copies channels into payment methods one by one, keeping duplicates; a channel without a type is
 * dropped like one of unknown type, while other absent texts become empty.
 */
#include "pages/payment/payment_method.h"

QList<PaymentMethod> PaymentMethod::fromChannels(const QList<RechargeChannelVO>& channels) {
  QList<PaymentMethod> methods;
  for (const RechargeChannelVO& channel : channels) {
    const QString type = channel.type.value_or(QString());
    if (type != kAlipay && type != kWeChat && type != kPayPal && type != kContact) continue;
    methods << PaymentMethod{type, channel.name.value_or(QString()), channel.ish5,
                             channel.aggrPayType.value_or(QString())};
  }
  return methods;
}
