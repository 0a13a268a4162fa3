#pragma once
// The application's one broadcast bus. Listeners subscribe by event type; a
// fired event reaches every listener of its type that was subscribed when it
// was fired, after the firing code has finished its current step, and events
// arrive in the order they were fired. Every subscription is tied to a
// context object: once that object is gone its listener is never called.
// Interface thread only.

#include <QtGlobal>

#include <functional>
#include <memory>
#include <typeindex>

class QObject;

class EventBus {
 public:
  // Ends a subscription early; without it the subscription ends with its context.
  class Subscription {
   public:
    Subscription() = default;
    void cancel();
    bool active() const;

   private:
    friend class EventBus;
    Subscription(EventBus* bus, quint64 id) : bus_(bus), id_(id) {}
    EventBus* bus_ = nullptr;
    quint64 id_ = 0;
  };

  EventBus();
  ~EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  template <typename Event>
  Subscription on(QObject* context, std::function<void(const Event&)> listener) {
    return subscribe(std::type_index(typeid(Event)), context, [listener = std::move(listener)](const void* event) {
      listener(*static_cast<const Event*>(event));
    });
  }

  template <typename Event>
  void fire(Event event) {
    post(std::type_index(typeid(Event)), std::make_shared<const Event>(std::move(event)));
  }

 private:
  using Handler = std::function<void(const void*)>;
  struct State;

  Subscription subscribe(std::type_index type, QObject* context, Handler handler);
  void post(std::type_index type, std::shared_ptr<const void> event);

  std::unique_ptr<State> state_;
};

// The global bus, made on first use and kept for the run.
EventBus& BUS();
