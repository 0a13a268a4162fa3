#pragma once
// Runs a coroutine to its end inside a test, spinning the event loop meanwhile.

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace testing_support {

template <typename T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Spins the event loop until `done` holds or `realMs` pass; answers `done()`.
inline bool spinUntil(const std::function<bool()>& done, int realMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < realMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

}  // namespace testing_support
