#include "pages/payment/checkout_pages.h"

#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/web_view_fallback_view.h"
#include "platform/navigator.h"

#include <QVBoxLayout>

namespace {

// What a page answers when it is left: true, or whether its address went to the browser.
enum class Answer { always, whenOpened };

struct Leaving {
  std::shared_ptr<Completer<bool>> left = std::make_shared<Completer<bool>>();
  Answer answer = Answer::always;
  std::shared_ptr<bool> opened = std::make_shared<bool>(false);

  void complete() const { left->complete(answer == Answer::always || *opened); }
};

// A full-screen page whose answer completes when it is left or goes away.
class CheckoutPage : public QWidget {
 public:
  CheckoutPage(const QString& title, const QString& address, Leaving leaving) : leaving_(std::move(leaving)) {
    setObjectName(QStringLiteral("CheckoutPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CheckoutPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Leaving by the cross or by back answers as the page's going away does.
    auto* bar = new BackAppBar(title, this);
    MaterialIcon::applyTo(bar->backButton(), QStringLiteral("close"));
    column->addWidget(bar);
    auto* web = new WebViewFallbackView(address, CheckoutPages::kMessage, this);
    connect(web, &WebViewFallbackView::opened, this, [opened = leaving_.opened] { *opened = true; });
    column->addWidget(web, 1);
  }
  ~CheckoutPage() override { leaving_.complete(); }

 private:
  Leaving leaving_;
};

QCoro::Task<> completeWhenClosed(platform::RouteResult closed, Leaving leaving) {
  co_await closed;
  leaving.complete();
}

std::shared_ptr<Completer<bool>> push(const QString& name, const QString& title, const QString& address,
                                      Answer answer) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return nullptr;
  Leaving leaving;
  leaving.answer = answer;
  // Leaving answers once the route has closed; the page's disposal answers too.
  platform::RouteResult closed = navigator->push(
      {name, [=](const platform::Route&) -> QWidget* { return new CheckoutPage(title, address, leaving); }, nullptr});
  completeWhenClosed(closed, leaving);
  return leaving.left;
}

}  // namespace

std::shared_ptr<Completer<bool>> CheckoutPages::pushPayPal(const QString& approvalUrl) {
  return push(QStringLiteral("PayPalWebViewPage"), kPayPalTitle, approvalUrl, Answer::whenOpened);
}

std::shared_ptr<Completer<bool>> CheckoutPages::pushCheckout(const QString& redirectUrl, const QString& returnUrl) {
  Q_UNUSED(returnUrl)  // the browser comes back there; nothing in the client watches it
  return push(QStringLiteral("EpayWebViewPage"), kCheckoutTitle, redirectUrl, Answer::always);
}
