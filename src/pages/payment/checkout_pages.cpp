#include "pages/payment/checkout_pages.h"

#include "common/widgets/title_app_bar.h"
#include "common/widgets/web_view_fallback_view.h"
#include "platform/navigator.h"

#include <QVBoxLayout>

namespace {

// A full-screen page whose answer completes when it is left or goes away.
class CheckoutPage : public QWidget {
 public:
  CheckoutPage(const QString& title, const QString& address, std::shared_ptr<Completer<bool>> left, bool leftValue,
               bool disposedValue)
      : left_(std::move(left)), disposedValue_(disposedValue) {
    setObjectName(QStringLiteral("CheckoutPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CheckoutPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TitleAppBar(title, TitleAppBar::Leading::close, this);
    connect(bar, &TitleAppBar::leadingPressed, this, [this, leftValue] { left_->complete(leftValue); });
    column->addWidget(bar);
    column->addWidget(new WebViewFallbackView(address, CheckoutPages::kMessage, this), 1);
  }
  ~CheckoutPage() override { left_->complete(disposedValue_); }

 private:
  std::shared_ptr<Completer<bool>> left_;
  bool disposedValue_;
};

std::shared_ptr<Completer<bool>> push(const QString& name, const QString& title, const QString& address,
                                      bool leftValue) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return nullptr;
  auto left = std::make_shared<Completer<bool>>();
  // Leaving by back, the cross, or the page's disposal all answer the same.
  navigator->push(
      {name,
       [=](const platform::Route&) -> QWidget* { return new CheckoutPage(title, address, left, leftValue, leftValue); },
       nullptr});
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
