#include "common/utils/tools/easy_debounce.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

struct Operation {
  std::function<void()> callback;
  QPointer<QTimer> timer;
};

// Never destroyed: services that cancel their calls may go after the statics.
QHash<QString, Operation>& operations() {
  static auto* map = new QHash<QString, Operation>;
  return *map;
}

// The timers belong to the application, so none outlives it.
QObject* timerOwner() {
  static QPointer<QObject> owner;
  if (!owner) owner = new QObject(QCoreApplication::instance());
  return owner;
}

void dispose(QTimer* timer) {
  if (!timer) return;
  timer->stop();
  timer->deleteLater();
}

void drop(const QString& tag) {
  const auto it = operations().find(tag);
  if (it == operations().end()) return;
  dispose(it->timer);
  operations().erase(it);
}

void fire(const QString& tag, const QTimer* timer) {
  const auto it = operations().find(tag);
  if (it == operations().end() || it->timer != timer) return;
  Operation operation = std::move(it.value());
  operations().erase(it);
  dispose(operation.timer);
  // Forgotten first: the callback may debounce the same tag again.
  if (operation.callback) operation.callback();
}

}  // namespace

void EasyDebounce::cancel(const QString& tag) { drop(tag); }

void EasyDebounce::debounce(const QString& tag, qint64 durationMs, std::function<void()> callback) {
  drop(tag);
  if (durationMs <= 0) {
    if (callback) callback();
    return;
  }
  auto* timer = new QTimer(timerOwner());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
  QObject::connect(timer, &QTimer::timeout, timer, [tag, timer] { fire(tag, timer); });
  operations().insert(tag, Operation{std::move(callback), timer});
  timer->start(platform::Clock::timerMs(durationMs));
}
