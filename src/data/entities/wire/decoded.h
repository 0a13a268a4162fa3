#pragma once
// The outcome of decoding server JSON: either the record or the first fault
// found, with the path of the key that broke it. A failed decoding never hands
// out a half-filled record.

#include <QString>

#include <string>
#include <utility>
#include <variant>

namespace wire {

struct DecodeError {
  std::string path;    // "list[3].bookType"; empty when the value itself is at fault
  std::string reason;  // "expected text, found integer"

  // "list[3].bookType: expected text, found integer"
  QString text() const;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// Reaching for the record of a failed result (or the error of a good one) is a
// programming error; it stops the program with a message instead of reading garbage.
[[noreturn]] void abortOnMisuse(const char* what);

template <class T>
class [[nodiscard]] Decoded {
 public:
  Decoded(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Decoded(DecodeError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return *record(); }
  T& value() & { return *record(); }
  T&& value() && { return std::move(*record()); }
  const T& operator*() const& { return *record(); }
  const T* operator->() const { return record(); }
  T* operator->() { return record(); }

  const DecodeError& error() const {
    if (const auto* error = std::get_if<1>(&state_)) return *error;
    abortOnMisuse("error() of a successful decoding");
  }

 private:
  const T* record() const {
    if (const auto* value = std::get_if<0>(&state_)) return value;
    abortOnMisuse("value() of a failed decoding");
  }
  T* record() { return const_cast<T*>(std::as_const(*this).record()); }

  std::variant<T, DecodeError> state_;
};

}  // namespace wire
