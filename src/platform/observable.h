#pragma once
// A value that views follow: setting a different value tells every follower.
// Owners keep it as a member; views take a pointer and stop following when
// either side goes away (the connection's context is the view).

#include <QObject>

#include <utility>

namespace platform {

// The signal half; templates cannot declare signals.
class ObservableBase : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void changed();
};

template <typename T>
class Observable : public ObservableBase {
 public:
  explicit Observable(T value = T{}, QObject* parent = nullptr) : ObservableBase(parent), value_(std::move(value)) {}

  const T& value() const { return value_; }
  // Tells the followers only when the value differs.
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    emit changed();
  }

  // Calls `fn(value)` now and after every change, while `context` lives.
  template <typename Fn>
  QMetaObject::Connection bind(QObject* context, Fn fn) {
    fn(value_);
    return QObject::connect(this, &ObservableBase::changed, context, [this, fn]() mutable { fn(value_); });
  }

 private:
  T value_;
};

using ObservableInt = Observable<int>;
using ObservableBool = Observable<bool>;

}  // namespace platform
