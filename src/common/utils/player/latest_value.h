#pragma once
// A stream that keeps its last value: a listener that subscribes late gets that
// value first, then every later one (equal values included). Interface thread only.

#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

class LatestValueBase : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void added();
};

template <typename T>
class LatestValue : public LatestValueBase {
 public:
  explicit LatestValue(QObject* parent = nullptr) : LatestValueBase(parent) {}
  LatestValue(T first, QObject* parent) : LatestValueBase(parent), value_(std::move(first)) {}

  bool hasValue() const { return value_.has_value(); }
  // Only with hasValue().
  const T& value() const { return *value_; }
  const std::optional<T>& last() const { return value_; }

  void add(T value) {
    value_ = std::move(value);
    emit added();
  }

  // Calls `fn(value)` with the last value now (when there is one) and with every
  // later value, while `context` lives.
  template <typename Fn>
  QMetaObject::Connection listen(QObject* context, Fn fn) {
    if (value_) fn(*value_);
    return QObject::connect(this, &LatestValueBase::added, context, [this, fn]() mutable { fn(*value_); });
  }

 private:
  std::optional<T> value_;
};
