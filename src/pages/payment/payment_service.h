#pragma once
// Recharging coins in three stages: the server creates an order for the option
// and channel, the user pays (an app SDK, or a web checkout in the browser), and
// the order's outcome is polled until it is paid, failed or the tries run out.
// A service lives for one payment; the factory makes a new one each time.

#include "data/entities/store_recharge.h"
#include "pages/payment/payment_method.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class UserService;

class PaymentService : public std::enable_shared_from_this<PaymentService> {
 public:
  // Waits between polls in virtual milliseconds; tests record them instead.
  using Sleeper = std::function<QCoro::Task<>(qint64 ms)>;

  virtual ~PaymentService() = default;

  // Without the SDK methods that cannot work here (Alipay or WeChat missing).
  static QCoro::Task<QList<PaymentMethod>> filterAvailableMethods(QList<PaymentMethod> methods);

  // Creates the order, pays it and starts the polling. Never throws: failures end in a tip.
  QCoro::Task<> pay(PaymentMethod method, QString optionId);
  virtual QCoro::Task<PayResult> doPay(PreparePayResponse response, QString type) = 0;
  // True when the order was paid within the tries.
  QCoro::Task<bool> pollingQueryPay(QString orderId, QString type, QString aggrPayType, QList<qint64> waits, int tries,
                                    std::optional<QString> receipt);
  // The same, then the tip "充值成功" or "支付失败".
  QCoro::Task<bool> pollingQueryPayAndTip(QString orderId, QString type, QString aggrPayType, QList<qint64> waits,
                                          int tries, std::optional<QString> receipt);

  virtual QList<qint64> waits() const = 0;
  virtual int tries() const = 0;
  // Whether pay waits for the polling.
  virtual bool awaitsPolling() const = 0;

  // The wait before try `index` (0-based; none before the first).
  static qint64 waitBefore(const QList<qint64>& waits, int index);
  void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
  // The account whose profile a payment refreshes; none refreshes nothing.
  void setUser(UserService* user);

 protected:
  enum class Poll { paid, failed, again };
  // What a result of "portal/queryPayResult" means here.
  virtual Poll outcomeOf(std::optional<ChargeState> state) const;

 private:
  Sleeper sleeper_;
  QPointer<UserService> user_;
};

// Alipay, WeChat and PayPal.
class DirectSdkPaymentService : public PaymentService {
 public:
  QCoro::Task<PayResult> doPay(PreparePayResponse response, QString type) override;
  QList<qint64> waits() const override { return {1000, 2000, 5000, 5000}; }
  int tries() const override { return 5; }
  bool awaitsPolling() const override { return true; }

 protected:
  Poll outcomeOf(std::optional<ChargeState> state) const override;
};

class EpayPaymentService : public PaymentService {
 public:
  QList<qint64> waits() const override { return {2000, 3000, 3000}; }
  int tries() const override { return 30; }
  bool awaitsPolling() const override { return false; }
};

// The web checkout, opened in the browser.
class EpayWebviewPaymentService : public EpayPaymentService {
 public:
  static constexpr qint64 kCheckoutWaitMs = 60'000;
  QCoro::Task<PayResult> doPay(PreparePayResponse response, QString type) override;
};

class PaymentServiceFactory {
 public:
  // Shared: the web checkout's polling keeps its service alive after pay returns.
  static std::shared_ptr<PaymentService> getPaymentService(const QString& aggrPayType, UserService* user);
};

class PayPalService {
 public:
  // Shows the approval page and answers once the user has left it.
  static QCoro::Task<bool> pay(QMap<QString, QString> payInfo);
};
