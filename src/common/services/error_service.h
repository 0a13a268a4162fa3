#pragma once
// The one listener of failed API requests. Each ErrorEvent that the HTTP
// client fires is judged here, and only here: the request's "tipUseErrors"
// say which failures deserve a tip (none by default), and a business 401 signs
// a signed-in user out whether it was listed or not. Tips are throttled, one
// per title a minute.

#include "platform/event_bus.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

struct ErrorEvent;
class UserService;

class ErrorService : public QObject {
  Q_OBJECT
 public:
  struct Tip {
    QString title;
    QString message;
    friend bool operator==(const Tip&, const Tip&) = default;
  };

  // Takes the registered UserService, if there is one yet.
  explicit ErrorService(QObject* parent = nullptr);
  ~ErrorService() override;

  // The tip that an event deserves, or none.
  static std::optional<Tip> tipFor(const ErrorEvent& event);

  // Subscribes to error events on the bus; onClose ends the subscription.
  void onInit();
  void onClose();

 private:
  void handle(const ErrorEvent& event);

  QPointer<UserService> user_;
  EventBus::Subscription subscription_;
};
