#pragma once
// Runs a coroutine to its end inside a test, spinning the event loop meanwhile.

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>

namespace testing_support {

namespace detail {
// QCoro::waitFor never returns when the task throws; these catch for it.
template <typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr* error) {
  try {
    co_return co_await task;
  } catch (...) {
    *error = std::current_exception();
  }
  co_return std::nullopt;
}

inline QCoro::Task<bool> catching(QCoro::Task<> task, std::exception_ptr* error) {
  try {
    co_await task;
  } catch (...) {
    *error = std::current_exception();
  }
  co_return true;
}
}  // namespace detail

// The task's value; an exception of the task is thrown here.
template <typename T>
T await(QCoro::Task<T>&& task) {
  std::exception_ptr error;
  std::optional<T> result = QCoro::waitFor(detail::catching(std::move(task), &error));
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

inline void await(QCoro::Task<>&& task) {
  std::exception_ptr error;
  QCoro::waitFor(detail::catching(std::move(task), &error));
  if (error) std::rethrow_exception(error);
}

// Runs the steps already queued and the few they queue in turn.
inline void runPendingSteps() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Spins the event loop until `done` holds or `realMs` pass; answers whether it held.
// The bound only ends a test that would otherwise hang: generous, so that a
// fully loaded machine never reaches it while the awaited event is still coming.
// The loop sleeps until an event comes, so a wait costs no processor time that the
// rest of a loaded machine needs; a short tick wakes it for conditions that another
// thread changes without an event to this one.
// `done` is asked once per turn and its last answer is the result: a condition seen
// to hold for a moment (a frame of an animation) is not asked again and missed.
inline bool spinUntil(const std::function<bool()>& done, int realMs = 60'000) {
  QElapsedTimer t;
  t.start();
  QTimer tick;
  tick.start(5);
  for (;;) {
    if (done()) return true;
    if (t.elapsed() >= realMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace testing_support
