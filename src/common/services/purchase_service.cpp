/*
 * Runs each payment under a key held in inFlight_ from before the request until its result is
 * settled. A bought result starts reloading the profile and the book without waiting, whereas a
 * lost answer waits for those reloads while the key is still held. inFlightChanged is emitted at
 * both ends of that span.
 */
#include "common/services/purchase_service.h"

#include "common/services/details_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/net/http_failure.h"
#include "data/repositories/payment_repository.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <QCoreApplication>

#include <exception>

PurchaseService& PurchaseService::instance() {
  // The application object owns the service, so it must exist before the first call.
  static PurchaseService* service = new PurchaseService(qApp);
  return *service;
}

bool PurchaseService::isBought(const std::optional<QString>& result) {
  return result == QLatin1String("0") || result == QLatin1String("1") || result == QLatin1String("3");
}

// Purchases within one book share a key: while chapter 3 is being bought, a request for chapter 8
// of that book ends as busy, but another book can be bought alongside.
QString PurchaseService::keyOf(const PaymentRequest& request) {
  if (request.type == PaymentType::membership) return kMembershipKey;
  return bookKey(request.bookId.value_or(QString()));
}

QCoro::Task<PurchaseService::Result> PurchaseService::payment(PaymentRequest request,
                                                              std::function<QCoro::Task<>()> beforeSending) {
  const QString key = keyOf(request);
  if (inFlight_.contains(key)) co_return Result{Outcome::busy, std::nullopt};
  // Claimed before the first suspension, so no other call on this thread can slip in between the
  // check and the insert.
  inFlight_.insert(key);
  emit inFlightChanged(key, true);
  // Taken before the request is moved away below. Membership drops any book id, so no book is
  // reloaded for it.
  const std::optional<QString> bookId = request.type == PaymentType::membership ? std::nullopt : request.bookId;
  Result result;
  // Carries the lost answer out of the handler, as co_await is not allowed inside a catch block.
  bool lost = false;
  try {
    if (beforeSending) co_await beforeSending();
    const PaymentResponse answer = co_await PaymentRepository::payment(std::move(request));
    result = {isBought(answer.result) ? Outcome::bought : Outcome::refused, answer.msg};
  } catch (const HttpFailure& failure) {
    logger().info(QStringLiteral("the payment's answer was lost: ") + QString::fromUtf8(failure.what()));
    lost = true;
  } catch (const std::exception& error) {
    // The result keeps its default outcome, failed.
    logger().info(QStringLiteral("the payment failed: ") + QString::fromUtf8(error.what()));
  }
  if (lost) {
    Tips::tip(kUnknownTitle, bookId ? kUnknownWithChapters : kUnknownBalanceOnly);
    // Still in flight until the server's state is read: a press meanwhile buys nothing.
    co_await readServerState(bookId);
    result = {Outcome::unknown, std::nullopt};
  }
  // Removed before the signal, so a listener that asks inFlight() already sees the key as free.
  inFlight_.remove(key);
  emit inFlightChanged(key, false);
  if (result.outcome == Outcome::bought) {
    if (auto* user = platform::Services::tryFind<UserService>())
      detached(user->refreshProfile(), QStringLiteral("profile refresh"));
    // Every view of the book learns its new locks, also one whose own purchase this was not.
    if (bookId)
      if (auto* details = platform::Services::tryFind<DetailsService>())
        detached(discardResult(details->refreshBook(*bookId)), QStringLiteral("chapter locks"));
  }
  co_return result;
}

QCoro::Task<> PurchaseService::readServerState(std::optional<QString> bookId) {
  // Exceptions end here so that payment goes on to release the key. If the profile refresh throws,
  // the book's reload is skipped.
  try {
    if (auto* user = platform::Services::tryFind<UserService>()) co_await user->refreshProfile();
    if (bookId)
      if (auto* details = platform::Services::tryFind<DetailsService>()) co_await details->refreshBook(*bookId);
  } catch (const std::exception& error) {
    logger().info(QStringLiteral("the state after a lost payment answer: ") + QString::fromUtf8(error.what()));
  }
}
