#include "platform/route.h"

#include "platform/navigator.h"

#include <QCoreApplication>

namespace platform {

const Route* Route::of(const QWidget* widget) {
  for (Navigator* navigator = Navigator::of(widget); navigator; navigator = Navigator::of(navigator)) {
    if (const Route* route = navigator->routeOf(widget)) return route;
  }
  return nullptr;
}

void RouteResult::complete(QVariant value) const {
  if (state_->done) return;
  state_->done = true;
  state_->value = std::move(value);
  const auto waiters = std::exchange(state_->waiters, {});
  QCoreApplication* app = QCoreApplication::instance();
  for (const std::coroutine_handle<> waiter : waiters) {
    // From the event loop, so that the pusher never runs inside the pop that answered it.
    if (app) {
      QMetaObject::invokeMethod(
          app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    } else {
      waiter.resume();
    }
  }
}

}  // namespace platform
