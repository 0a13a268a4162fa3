#pragma once
// What the recharge page shows and may do, apart from any widget: the offers, the
// methods left on this machine, the selection and the pay button's text.

#include "data/entities/store_recharge.h"
#include "pages/payment/payment_method.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct RechargeModel {
  QList<RechargeOptionVO> options;
  QList<PaymentMethod> methods;
  QString selectedId;
  std::optional<PaymentMethod> selectedMethod;
  bool loaded = false;  // the loading ran to its end (with or without offers)

  // Keeps the usable methods, selects the first of them and the first recommended
  // offer (else the first). Throws for an offer without id.
  void apply(const QueryTopUpInfoResponse& info, QList<PaymentMethod> usable);
  const RechargeOptionVO* selectedOption() const;
  // "联系客服" for the contact method, else "立即充值 " and the offer's amount.
  QString payText() const;
  // Whether the pay button starts a payment now.
  bool canPay(bool paying) const {
    return selectedMethod && selectedMethod->type != PaymentMethod::kContact && !paying;
  }
  // The page has nothing to offer on this machine.
  bool isEmpty() const { return loaded && (methods.isEmpty() || options.isEmpty()); }
};
