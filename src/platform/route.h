#pragma once
// Routes of the navigator: what a page is built from, what it carries and what
// it answers when it closes.

#include "platform/services.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

class Route;

// Builds a route's page. The navigator owns the page from here on.
using PageBuilder = std::function<QWidget*(const Route& route)>;

// Registers the controllers of a route's page, lazily, in the route's scope:
// `Services::lazyPut<T>(make, scope)`. They are closed when the route's page is gone.
class Binding {
 public:
  virtual ~Binding() = default;
  virtual void dependencies(Services::Scope scope) = 0;
};

// One entry of a route table, or a route built directly ("/details").
struct RoutePage {
  QString name;
  PageBuilder page;
  std::shared_ptr<Binding> binding;  // none: the page registers nothing
};

// One open page. Arguments are a map of values; records travel by value
// (QVariant::fromValue(BookDetailResponse{...})) and are read back with argument<T>.
class Route {
 public:
  Route(QString name, QVariantMap arguments, Services::Scope scope)
      : name_(std::move(name)), arguments_(std::move(arguments)), scope_(scope) {}
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  // Empty for a route built without a name.
  const QString& name() const { return name_; }
  const QVariantMap& arguments() const { return arguments_; }
  // The registrations of this route: a page that registers its own controller passes it.
  Services::Scope scope() const { return scope_; }
  QWidget* page() const { return page_.data(); }

  // The value under `key` when it holds a T (or, for plain values, converts to one).
  template <typename T>
  std::optional<T> argument(const QString& key) const {
    const auto it = arguments_.constFind(key);
    if (it == arguments_.constEnd()) return std::nullopt;
    if (it->metaType() == QMetaType::fromType<T>()) return it->template value<T>();
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, QString>) {
      if (it->canConvert<T>() && !it->isNull()) return it->template value<T>();
    }
    return std::nullopt;
  }

  // The route whose page holds `widget`, or null.
  static const Route* of(const QWidget* widget);

 private:
  friend class Navigator;
  QString name_;
  QVariantMap arguments_;
  Services::Scope scope_;
  QPointer<QWidget> page_;
};

// What a route answers when it closes: the value given to pop, or an empty
// value when it was removed, replaced or its navigator went away. The pusher may
// `co_await` it; it resumes from the event loop, after the pop has finished.
class RouteResult {
 public:
  RouteResult() : state_(std::make_shared<State>()) {}

  bool isDone() const { return state_->done; }
  const QVariant& value() const { return state_->value; }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> waiter) { state_->waiters.push_back(waiter); }
  QVariant await_resume() const { return state_->value; }

  // Answers once; later calls change nothing.
  void complete(QVariant value) const;

 private:
  struct State {
    bool done = false;
    QVariant value;
    std::vector<std::coroutine_handle<>> waiters;
  };
  std::shared_ptr<State> state_;
};

// Told of every change of a navigator's stack, after the stack has changed.
// `previous` is the route beneath: below the pushed one, or the one that shows
// again after a pop (null when none is left).
class RouteObserver {
 public:
  virtual ~RouteObserver() = default;
  virtual void didPush(const Route& route, const Route* previous) {
    Q_UNUSED(route)
    Q_UNUSED(previous)
  }
  virtual void didPop(const Route& route, const Route* previous) {
    Q_UNUSED(route)
    Q_UNUSED(previous)
  }
  virtual void didReplace(const Route& newRoute, const Route& oldRoute) {
    Q_UNUSED(newRoute)
    Q_UNUSED(oldRoute)
  }
  virtual void didRemove(const Route& route, const Route* previous) {
    Q_UNUSED(route)
    Q_UNUSED(previous)
  }
};

}  // namespace platform
