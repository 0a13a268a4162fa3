/*
 * Counts a book as seen once it has stayed visible enough for the dwell time, and reports counted
 * books in batches. Visibility changes start or cancel a timer for the book; a timer that runs out
 * puts its book into the reported and pending lists, and the periodic timer flushes the pending
 * ones to the repository. The reported set keeps a book from counting twice, and signing out
 * discards what has not been sent.
 */
#include "common/utils/tools/rec_sys_exposure_manager.h"

#include "common/services/user_service.h"
#include "data/repositories/recomment_repository.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <cmath>

RecSysExposureManager& RecSysExposureManager::instance() {
  static auto* manager = new RecSysExposureManager;  // lives for the run, like its periodic timer
  return *manager;
}

RecSysExposureManager::RecSysExposureManager(Durations durations, QObject* parent)
    : QObject(parent), durations_(durations) {
  periodicTimer_.setTimerType(Qt::CoarseTimer);
  connect(&periodicTimer_, &QTimer::timeout, this, [this] {
    if (!pendingIds_.isEmpty()) _flush();
  });
  _startPeriodicTimer();
}

RecSysExposureManager::~RecSysExposureManager() = default;

void RecSysExposureManager::_startPeriodicTimer() {
  periodicTimer_.stop();
  periodicTimer_.start(platform::Clock::timerMs(durations_.periodMs));
}

void RecSysExposureManager::followSignIn() {
  // The user service is registered after the first page may be made; follow it once it is there.
  if (!platform::Services::isRegistered<UserService>()) return;
  platform::ObservableBool& rx = UserService::to().rxIsLogin();
  // Runs on each visibility change, so the address check keeps the same flag from being bound
  // again.
  if (followed_ == &rx) return;
  followed_ = &rx;
  rx.bind(this, [this](bool signedIn) { onSignedInChanged(signedIn); });
}

void RecSysExposureManager::onSignedInChanged(bool signedIn) {
  if (signedIn) return;
  // What was seen by the user who left is not reported for whoever signs in next.
  const QStringList timing = dwellTimers_.keys();
  // Walks a copy of the keys, because cancelTimer removes entries from dwellTimers_.
  for (const QString& id : timing) cancelTimer(id);
  // Only unsent books are forgotten and may count again; those already flushed stay in
  // reportedIds_.
  for (const QString& id : std::as_const(pendingIds_)) reportedIds_.remove(id);
  pendingIds_.clear();
}

void RecSysExposureManager::onVisibilityChanged(const QString& channelCode, const QString& bookId,
                                                double visibleFraction) {
  followSignIn();
  if (!platform::Services::isRegistered<UserService>() || !UserService::to().rxIsLogin().value()) return;
  if (bookId.isEmpty()) return;
  if (!std::isnan(visibleFraction) && visibleFraction > kVisibleFraction) {
    // A book already being timed keeps its running timer, so small changes in visibility do not
    // restart the dwell.
    if (reportedIds_.contains(bookId) || dwellTimers_.contains(bookId)) return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, bookId] {
      cancelTimer(bookId);
      reportedIds_.insert(bookId);
      pendingIds_ << bookId;
      emit counted(bookId);
    });
    dwellTimers_.insert(bookId, timer);
    timerChannels_.insert(bookId, channelCode);
    timer->start(platform::Clock::timerMs(durations_.dwellMs));
    return;
  }
  // Reached at or below the threshold and for NaN: a book that leaves early starts its dwell from
  // zero next time.
  cancelTimer(bookId);
}

void RecSysExposureManager::cancelTimer(const QString& bookId) {
  if (QTimer* timer = dwellTimers_.take(bookId)) {
    timer->stop();
    // Deferred, because the timer may be the one whose timeout is being handled.
    timer->deleteLater();
  }
  timerChannels_.remove(bookId);
}

void RecSysExposureManager::cleanUpPageByPageId(const QString& channelCode) {
  // Ends only the dwells still running for this channel; books already counted stay pending.
  const QStringList ids = timerChannels_.keys(channelCode);
  for (const QString& id : ids) cancelTimer(id);
}

void RecSysExposureManager::_flush() {
  if (pendingIds_.isEmpty()) return;
  // Emptied before the report goes out, so that books counted from here on go into the next batch.
  const QStringList ids = std::exchange(pendingIds_, {});
  RecommentRepository::readFeedback(ids);
  logger().debug(
      QStringLiteral("🚀 [上报触发] 上报 %1 条数据: [%2]").arg(ids.size()).arg(ids.join(QStringLiteral(", "))));
  emit reported(ids);
}
