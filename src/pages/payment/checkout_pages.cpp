#include "pages/payment/checkout_pages.h"

#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/web_view_fallback_view.h"
#include "platform/navigator.h"

#include <QVBoxLayout>

namespace {

// A full-screen page whose answer completes when it is left or goes away.
class CheckoutPage : public QWidget {
 public:
  CheckoutPage(const QString& title, const QString& address, std::shared_ptr<Completer<bool>> left, bool leftValue)
      : left_(std::move(left)), leftValue_(leftValue) {
    setObjectName(QStringLiteral("CheckoutPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CheckoutPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Leaving by the cross or by back answers as the page's going away does.
    auto* bar = new BackAppBar(title, this);
    MaterialIcon::applyTo(bar->backButton(), QStringLiteral("close"));
    column->addWidget(bar);
    column->addWidget(new WebViewFallbackView(address, CheckoutPages::kMessage, this), 1);
  }
  ~CheckoutPage() override { left_->complete(leftValue_); }

 private:
  std::shared_ptr<Completer<bool>> left_;
  bool leftValue_;
};

QCoro::Task<> completeWhenClosed(platform::RouteResult closed, std::shared_ptr<Completer<bool>> left, bool value) {
  co_await closed;
  left->complete(value);
}

std::shared_ptr<Completer<bool>> push(const QString& name, const QString& title, const QString& address,
                                      bool leftValue) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return nullptr;
  auto left = std::make_shared<Completer<bool>>();
  // Leaving answers once the route has closed; the page's disposal answers too.
  platform::RouteResult closed = navigator->push(
      {name, [=](const platform::Route&) -> QWidget* { return new CheckoutPage(title, address, left, leftValue); },
       nullptr});
  completeWhenClosed(closed, left, leftValue);
  return left;
}

}  // namespace

std::shared_ptr<Completer<bool>> CheckoutPages::pushPayPal(const QString& approvalUrl) {
  return push(QStringLiteral("PayPalWebViewPage"), kPayPalTitle, approvalUrl, false);
}

std::shared_ptr<Completer<bool>> CheckoutPages::pushCheckout(const QString& redirectUrl, const QString& returnUrl) {
  Q_UNUSED(returnUrl)  // the browser comes back there; nothing in the client watches it
  return push(QStringLiteral("EpayWebViewPage"), kCheckoutTitle, redirectUrl, true);
}
