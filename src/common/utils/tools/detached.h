#pragma once
// Starts work that nobody waits for. It runs on by itself; a failure of it ends
// there and is written to the log under `what`, so it stops nothing else.

#include <QString>

#include <QCoro/QCoroTask>

#include <utility>

void detached(QCoro::Task<> task, QString what);

// The same work without its result, for `detached`.
template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
  co_await std::move(task);
}
