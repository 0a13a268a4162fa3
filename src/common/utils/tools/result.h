#pragma once
// A value or the message of why there is none, for operations whose failure
// the caller decides about (a stored state that does not decrypt, a bad time mark).

#include <QString>

#include <optional>
#include <utility>

template <typename T>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value), QString()); }
  static Result failure(QString message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T valueOr(T fallback) const { return value_.value_or(std::move(fallback)); }

  // Empty when ok().
  const QString& error() const { return error_; }

 private:
  Result(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}

  std::optional<T> value_;
  QString error_;
};
