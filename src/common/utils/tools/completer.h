#pragma once
// A value that arrives once, later, and that any number of coroutines await:
// the answer of a checkout page or of a WeChat payment. Completing twice keeps
// the first value.

#include "platform/clock.h"

#include <QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class CompletionSignal : public QObject {
  Q_OBJECT
 signals:
  void completed();
};

template <typename T>
class Completer {
 public:
  Completer() : signal_(std::make_unique<CompletionSignal>()) {}

  // False when a value was there already.
  bool complete(T value) {
    if (value_) return false;
    value_ = std::move(value);
    emit signal_->completed();
    return true;
  }
  const std::optional<T>& value() const { return value_; }

  // The value once it is there; none when `timeoutMs` (virtual time) passed first.
  static QCoro::Task<std::optional<T>> wait(std::shared_ptr<Completer> completer,
                                            std::optional<qint64> timeoutMs = std::nullopt) {
    if (!completer->value_) {
      const auto timeout =
          timeoutMs ? platform::Clock::timer(std::chrono::milliseconds(*timeoutMs)) : std::chrono::milliseconds(-1);
      co_await qCoro(completer->signal_.get(), &CompletionSignal::completed, timeout);
    }
    co_return completer->value_;
  }

 private:
  std::optional<T> value_;
  std::unique_ptr<CompletionSignal> signal_;
};
