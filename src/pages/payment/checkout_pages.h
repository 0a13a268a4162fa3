#pragma once
// The PayPal approval and web checkout pages. Embedded web pages do not exist on
// this platform: each shows the address with a button that opens the browser.
// Pushed full-screen on the root navigator; the answer completes once.

#include "common/utils/tools/completer.h"

#include <QString>

#include <memory>

class CheckoutPages {
 public:
  static inline const QString kMessage = QStringLiteral("当前平台暂不支持内嵌支付页面，请在浏览器中完成支付");
  static inline const QString kPayPalTitle = QStringLiteral("PayPal Payment");
  static inline const QString kCheckoutTitle = QStringLiteral("支付");

  // Completes when the user leaves it: true once its approval page was opened in the
  // browser, false for a page left without. Null without a root navigator.
  static std::shared_ptr<Completer<bool>> pushPayPal(const QString& approvalUrl);
  // Completes with true when the user leaves it or it goes away.
  static std::shared_ptr<Completer<bool>> pushCheckout(const QString& redirectUrl, const QString& returnUrl);
};
