#pragma once
// Spending coins through "portal/payment" for every way to pay: a chapter, a range,
// chosen chapters or a whole book, and membership. One purchase of a thing is in
// flight at a time, however often it is asked for; asking again meanwhile sends
// nothing. An answer that never came (a time-out, a cut connection) leaves the result
// unknown, as the server may have charged: the user is told so, and the balance and the
// book's locks are read again from the server before the purchase counts as over, so
// that every screen shows what the server holds and nothing is bought twice unasked.

#include "data/entities/store_payment.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PurchaseService : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    bought,   // result "0", "1" or "3"; the profile refresh has been started
    refused,  // another result: `msg` says why
    failed,   // an answer without a result (the common error path decided on its tip)
    unknown,  // no answer: the profile and the book's chapters have been read again
    busy,     // the same thing is being bought; nothing was sent
  };
  struct Result {
    Outcome outcome = Outcome::failed;
    std::optional<QString> msg;
  };

  static inline const QString kUnknownTitle = QStringLiteral("提示");
  static inline const QString kUnknownWithChapters = QStringLiteral("支付结果未知，正在刷新余额与章节");
  static inline const QString kUnknownBalanceOnly = QStringLiteral("支付结果未知，正在刷新余额");

  // The one instance, made on first use.
  static PurchaseService& instance();

  static bool isBought(const std::optional<QString>& result);
  // What a request buys: a book's chapters or the book ("book/" + id), or membership.
  static QString keyOf(const PaymentRequest& request);
  static inline const QString kMembershipKey = QStringLiteral("membership");
  static QString bookKey(const QString& bookId) { return QStringLiteral("book/") + bookId; }
  bool inFlight(const QString& key) const { return inFlight_.contains(key); }

  // `beforeSending` runs once the purchase is this call's and before its request goes out
  // (a failure of it ends the purchase as failed, with nothing sent).
  QCoro::Task<Result> payment(PaymentRequest request, std::function<QCoro::Task<>()> beforeSending = {});

 signals:
  void inFlightChanged(const QString& key, bool inFlight);

 private:
  explicit PurchaseService(QObject* parent) : QObject(parent) {}
  // After a lost answer: what the server holds, into the profile and the book's shared state.
  static QCoro::Task<> readServerState(std::optional<QString> bookId);

  QSet<QString> inFlight_;
};
