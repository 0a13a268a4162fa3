/*
 * Turns the loaded offers and usable methods into the page's starting selection, and derives the
 * pay button's text from what is selected at the time.
 */
#include "pages/payment/recharge_model.h"

#include <stdexcept>

void RechargeModel::apply(const QueryTopUpInfoResponse& info, QList<PaymentMethod> usable) {
  loaded = true;
  methods = std::move(usable);
  if (methods.isEmpty()) return;
  selectedMethod = methods.first();
  if (info.options.isEmpty()) return;
  const RechargeOptionVO* chosen = &info.options.first();
  for (const RechargeOptionVO& option : info.options) {
    if (option.recommend == true) {
      chosen = &option;
      break;
    }
  }
  // Every id is checked before the dereference below. A throw here leaves selectedId and options
  // as they were, while loaded, methods and selectedMethod are already set.
  for (const RechargeOptionVO& option : info.options)
    if (!option.id) throw std::runtime_error("recharge option without id");
  selectedId = *chosen->id;
  options = info.options;
}

const RechargeOptionVO* RechargeModel::selectedOption() const {
  for (const RechargeOptionVO& option : options)
    if (option.id == selectedId) return &option;
  return nullptr;
}

QString RechargeModel::payText() const {
  if (selectedMethod && selectedMethod->type == PaymentMethod::kContact) return QStringLiteral("联系客服");
  const RechargeOptionVO* option = selectedOption();
  return QStringLiteral("立即充值 ") + (option ? option->amount.value_or(QString()) : QString());
}
