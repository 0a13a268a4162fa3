/*
 * Delivers fired events to their listeners on a later turn of the event loop. post stores an event
 * with the ids subscribed to its type at that moment and queues one delivery for however many
 * events arrive before it runs. deliver then looks each id up again, so a listener cancelled in
 * between is skipped. The bus owns this state and a Subscription reaches it through a plain
 * pointer, so a Subscription must not be used once its bus is gone.
 */
#include "platform/event_bus.h"

#include "platform/logger.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <exception>
#include <map>
#include <vector>

struct EventBus::State {
  struct Listener {
    std::type_index type;
    QPointer<QObject> context;
    Handler handler;
    QMetaObject::Connection contextGone;
  };
  struct Pending {
    std::shared_ptr<const void> event;
    std::vector<quint64> listeners;  // those subscribed when it was fired, oldest first
  };

  std::map<quint64, Listener> listeners;  // by id, so in the order of subscription
  std::deque<Pending> pending;
  quint64 nextId = 1;
  bool deliveryQueued = false;
  QObject guard;  // context of the queued delivery; dies with the bus

  void unsubscribe(quint64 id) {
    const auto it = listeners.find(id);
    if (it == listeners.end()) return;
    QObject::disconnect(it->second.contextGone);
    listeners.erase(it);
  }

  void deliver() {
    // Cleared before any handler runs, so that an event fired by a handler queues a delivery of
    // its own instead of staying in pending.
    deliveryQueued = false;
    // Events that listeners fire now wait for the next round, after this step.
    std::deque<Pending> round;
    round.swap(pending);
    for (const Pending& event : round) {
      for (const quint64 id : event.listeners) {
        const auto it = listeners.find(id);
        if (it == listeners.end() || it->second.context.isNull()) continue;
        const Handler handler = it->second.handler;  // the listener may cancel itself
        try {
          handler(event.event.get());
        } catch (const std::exception& e) {
          logger().error(QStringLiteral("A bus listener failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
          logger().error(QStringLiteral("A bus listener failed"));
        }
      }
    }
  }
};

void EventBus::Subscription::cancel() {
  if (bus_) bus_->state_->unsubscribe(id_);
  bus_ = nullptr;
}

bool EventBus::Subscription::active() const { return bus_ && bus_->state_->listeners.count(id_) > 0; }

EventBus::EventBus() : state_(std::make_unique<State>()) {}

EventBus::~EventBus() = default;

EventBus::Subscription EventBus::subscribe(std::type_index type, QObject* context, Handler handler) {
  Q_ASSERT_X(context, "EventBus::on", "a subscription needs a context object");
  if (!context) return {};
  State& s = *state_;
  const quint64 id = s.nextId++;
  // With guard as receiver the connection ends with State, so a context that outlives the bus does
  // not call into freed memory.
  const auto gone = QObject::connect(context, &QObject::destroyed, &s.guard, [&s, id] { s.unsubscribe(id); });
  s.listeners.emplace(id, State::Listener{type, context, std::move(handler), gone});
  return Subscription(this, id);
}

void EventBus::post(std::type_index type, std::shared_ptr<const void> event) {
  State& s = *state_;
  State::Pending pending{std::move(event), {}};
  for (const auto& [id, listener] : s.listeners) {
    if (listener.type == type) pending.listeners.push_back(id);
  }
  // An event nobody listens for is dropped here; later subscribers do not see it.
  if (pending.listeners.empty()) return;
  s.pending.push_back(std::move(pending));
  if (!s.deliveryQueued) {
    s.deliveryQueued = true;
    QMetaObject::invokeMethod(
        &s.guard, [&s] { s.deliver(); }, Qt::QueuedConnection);
  }
}

EventBus& BUS() {
  static EventBus* bus = new EventBus;  // kept for the run
  return *bus;
}
