/*
 * Carries a recharge from order to result: pay() has the server prepare an order, doPay() of the
 * subclass takes the user through the payment, and polling then asks the server what became of it.
 * doPay() only decides whether polling starts; the success tip depends on the server's answer. The
 * direct service handles Alipay, WeChat and PayPal, the other one opens the web checkout, and the
 * factory picks between them. The service must be owned by a shared_ptr, because a detached
 * polling has to keep it alive.
 */
#include "pages/payment/payment_service.h"

#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/net/http_failure.h"
#include "data/repositories/recharge.h"
#include "pages/payment/checkout_pages.h"
#include "pages/payment/wx_sdk_util.h"
#include "platform/alipay_sdk.h"
#include "platform/clock.h"
#include "platform/logger.h"

#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace {

const QString kTipTitle = QStringLiteral("提示");
const QString kFailedToCharge = QStringLiteral("充值失败，请稍后重试或联系客服");

// The timer is a local of the coroutine, so it lives in the coroutine's frame until the wait is
// over.
QCoro::Task<> clockSleep(qint64 ms) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(platform::Clock::timer(std::chrono::milliseconds(ms)));
  co_await timer;
}

// A check that throws counts as "not installed", so trouble with one SDK stops neither the other
// check nor the filtering.
QCoro::Task<bool> installed(QCoro::Task<bool> query, const char* what) {
  try {
    co_return co_await std::move(query);
  } catch (const std::exception& error) {
    logger().error(QString::fromLatin1(what) + QStringLiteral(" check failed: ") + QString::fromUtf8(error.what()));
  }
  co_return false;
}

// Tells an absent key (nullopt) from one present with an empty value.
std::optional<QString> payInfoValue(const QMap<QString, QString>& payInfo, const QString& key) {
  const auto it = payInfo.constFind(key);
  if (it == payInfo.constEnd()) return std::nullopt;
  return *it;
}

// Transport failures after which the next poll may well succeed.
bool retryable(const HttpFailure& failure) {
  switch (failure.kind()) {
    case TransportFailure::connectionTimeout:
    case TransportFailure::receiveTimeout:
    case TransportFailure::connectionError:
      return true;
    default:
      return false;
  }
}

}  // namespace

QCoro::Task<QList<PaymentMethod>> PaymentService::filterAvailableMethods(QList<PaymentMethod> methods) {
  const bool alipay = co_await installed(platform::AlipaySdk::instance().isInstalled(), "Alipay");
  const bool wechat = co_await installed(WxSdkUtil::getInstance().isWeChatInstalled(), "WeChat");
  QList<PaymentMethod> usable;
  for (const PaymentMethod& method : methods) {
    // Only a direct method needs the app on the device. Without WeChat a "DIRECT" "WX" method is
    // dropped, while "WX" through the web checkout stays, as do PayPal and contact.
    if (method.isDirect() &&
        ((method.type == PaymentMethod::kAlipay && !alipay) || (method.type == PaymentMethod::kWeChat && !wechat)))
      continue;
    usable << method;
  }
  co_return usable;
}

// The last wait repeats once the list is used up: with waits {1000, 2000}, index 1 gives 1000,
// index 2 gives 2000 and index 5 gives 2000 again.
qint64 PaymentService::waitBefore(const QList<qint64>& waits, int index) {
  if (index <= 0 || waits.isEmpty()) return 0;
  return waits.value(std::min<qsizetype>(index - 1, waits.size() - 1));
}

// An absent state, or one not named here, means asking again, so an unfamiliar answer does not end
// the polling early.
PaymentService::Poll PaymentService::outcomeOf(std::optional<ChargeState> state) const {
  if (state == ChargeState::paid) return Poll::paid;
  if (state == ChargeState::failed) return Poll::failed;
  return Poll::again;
}

PaymentService::Poll DirectSdkPaymentService::outcomeOf(std::optional<ChargeState> state) const {
  // An SDK order the service closed will not be paid any more.
  if (state == ChargeState::closedBySdk) return Poll::failed;
  return PaymentService::outcomeOf(state);
}

QCoro::Task<> PaymentService::pay(PaymentMethod method, QString optionId) {
  // One recharge of an option at a time, whichever page asks: a second press sends nothing.
  static QSet<QString> paying;
  if (paying.contains(optionId)) co_return;
  paying.insert(optionId);
  // The destructor frees the option on every way out from here, exceptions included. When the
  // polling is detached, that is as soon as it has been handed over, not when it ends.
  struct Release {
    QString key;
    ~Release() { paying.remove(key); }
  } release{optionId};
  try {
    const TypedResponseInfo<PreparePayResponse> prepared =
        co_await Recharge::preparePay(method.aggrPayType, optionId, method.type);
    // The common error path decides on a tip for the codes it reports.
    if (!prepared.isSuccess()) co_return;
    // Thrown to reach the catch below, which logs it and shows the failure tip.
    if (!prepared.data.orderId || prepared.data.orderId->isEmpty()) throw std::runtime_error("order without orderId");
    const PayResult result = co_await doPay(prepared.data, method.type);
    if (!result.paid) co_return;
    // A QCoro task starts running when it is called, so the first query goes out here, before the
    // task is awaited or detached.
    auto polling =
        pollingQueryPayAndTip(result.orderId, method.type, method.aggrPayType, waits(), tries(), result.receipt);
    if (awaitsPolling()) {
      co_await std::move(polling);
    } else {
      // The polling outlives this call and the page that started it.
      auto keep = [](std::shared_ptr<PaymentService>, QCoro::Task<bool> task) -> QCoro::Task<> {
        co_await std::move(task);
      };
      // Both arguments move into the frame of keep's coroutine, so the service, whose members the
      // polling uses, lives until the task is done. The lambda captures nothing and may therefore
      // go away before its coroutine.
      detached(keep(shared_from_this(), std::move(polling)), QStringLiteral("payment polling"));
    }
  } catch (const std::exception& error) {
    logger().error(QStringLiteral("recharge failed: ") + QString::fromUtf8(error.what()));
    Tips::tip(kTipTitle, kFailedToCharge);
  }
}

// Sends at most `tries` queries, the first without a wait, and returns true only for an answer
// that counts as paid. A timeout or connection error uses up one try; any other exception caught
// here ends the polling with false. With tries 3 and waits {1000, 2000}, the second query follows
// 1000 ms after the first answer and the third 2000 ms after the second.
QCoro::Task<bool> PaymentService::pollingQueryPay(QString orderId, QString type, QString aggrPayType,
                                                  QList<qint64> waits, int tries, std::optional<QString> receipt) {
  const Sleeper sleep = sleeper_ ? sleeper_ : Sleeper(clockSleep);
  for (int index = 0; index < tries; ++index) {
    if (index > 0) co_await sleep(waitBefore(waits, index));
    try {
      const ChargeResultResponse answer =
          co_await Recharge::queryPayResult(aggrPayType, type, orderId, receipt.value_or(QString()));
      switch (outcomeOf(answer.state())) {
        case Poll::paid:
          co_return true;
        case Poll::failed:
          co_return false;
        case Poll::again:
          break;
      }
    } catch (const HttpFailure& failure) {
      if (!retryable(failure)) co_return false;
    } catch (const std::exception&) {
      co_return false;
    }
  }
  co_return false;
}

// Null is allowed: a successful payment then skips the profile refresh.
void PaymentService::setUser(UserService* user) { user_ = user; }

QCoro::Task<bool> PaymentService::pollingQueryPayAndTip(QString orderId, QString type, QString aggrPayType,
                                                        QList<qint64> waits, int tries,
                                                        std::optional<QString> receipt) {
  const bool paid = co_await pollingQueryPay(orderId, type, aggrPayType, waits, tries, receipt);
  if (paid) {
    // Detached, so neither the tip nor the result waits for the refresh.
    if (user_) detached(user_->refreshProfile(), QStringLiteral("profile refresh"));
    Tips::tip(kTipTitle, QStringLiteral("充值成功"), platform::SnackPosition::bottom);
  } else {
    // Also reached when the tries ran out or a query broke off, so false means "not seen as paid",
    // not always a failure reported by the server.
    Tips::tip(kTipTitle, QStringLiteral("支付失败"));
  }
  co_return paid;
}

QCoro::Task<PayResult> DirectSdkPaymentService::doPay(PreparePayResponse response, QString type) {
  // Starts as unpaid, so a type that no branch below handles, such as contact, ends pay() without
  // polling.
  PayResult result{response.orderId.value_or(QString()), std::nullopt, false};
  const QMap<QString, QString>& payInfo = response.payInfo;
  if (type == PaymentMethod::kAlipay) {
    const QString orderInfo = response.alipayPayInfo.orderInfo.value_or(QString());
    if (orderInfo.isEmpty()) throw std::runtime_error("Alipay order without orderInfo");
    const QVariantMap answer = co_await platform::AlipaySdk::instance().pay(orderInfo, true);
    result.receipt = payInfoValue(payInfo, QStringLiteral("receipt"));
    // 6001 is the user's cancel.
    result.paid = answer.value(QStringLiteral("resultStatus")).toString() != QStringLiteral("6001");
  } else if (type == PaymentMethod::kWeChat) {
    if (payInfo.isEmpty()) throw std::runtime_error("WeChat order without payInfo");
    const WeChatPayResult answer = co_await WxSdkUtil::getInstance().pay(payInfo);
    result.receipt = payInfoValue(payInfo, QStringLiteral("receipt"));
    result.paid = answer.success;
  } else if (type == PaymentMethod::kPayPal) {
    if (payInfo.isEmpty()) throw std::runtime_error("PayPal order without payInfo");
    // PayPal keeps its receipt under a different key from the other two. If it is absent, the
    // query sends empty text.
    result.receipt = payInfoValue(payInfo, QStringLiteral("outerPayTradeId"));
    result.paid = co_await PayPalService::pay(payInfo);
  }
  co_return result;
}

QCoro::Task<bool> PayPalService::pay(QMap<QString, QString> payInfo) {
  const auto left = CheckoutPages::pushPayPal(payInfo.value(QStringLiteral("approvalUrl")));
  if (!left) throw std::runtime_error("no window for the PayPal page");
  const std::optional<bool> opened = co_await Completer<bool>::wait(left);
  // The approval happens in the browser, out of our sight: an order whose approval page
  // was opened there is asked for like any paid SDK order once the page is left; one
  // left without it was not paid.
  co_return opened.value_or(false);
}

QCoro::Task<PayResult> EpayWebviewPaymentService::doPay(PreparePayResponse response, QString type) {
  Q_UNUSED(type)
  const auto redirectUrl = payInfoValue(response.payInfo, QStringLiteral("redirectUrl"));
  const auto returnUrl = payInfoValue(response.payInfo, QStringLiteral("returnUrl"));
  if (!redirectUrl || !returnUrl) throw std::runtime_error("checkout order without redirectUrl or returnUrl");
  const auto left = CheckoutPages::pushCheckout(*redirectUrl, *returnUrl);
  // No page was pushed, so there is nothing to wait for; the exception reaches pay(), which shows
  // the failure tip.
  if (!left) throw std::runtime_error("no window for the checkout page");
  // The page may stay open; after a minute the polling starts anyway.
  co_await Completer<bool>::wait(left, kCheckoutWaitMs);
  // Marked paid whatever happened on the page: the result of the wait is not looked at, and the
  // polling finds out from the server.
  co_return PayResult{response.orderId.value_or(QString()),
                      payInfoValue(response.payInfo, QStringLiteral("outerPayTradeId")), true};
}

// Any value but "DIRECT", an empty one included, gets the web checkout. make_shared matters here,
// since pay() calls shared_from_this().
std::shared_ptr<PaymentService> PaymentServiceFactory::getPaymentService(const QString& aggrPayType,
                                                                         UserService* user) {
  std::shared_ptr<PaymentService> service;
  if (aggrPayType == PaymentMethod::kDirect)
    service = std::make_shared<DirectSdkPaymentService>();
  else
    service = std::make_shared<EpayWebviewPaymentService>();
  service->setUser(user);
  return service;
}
