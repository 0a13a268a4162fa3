#pragma once
// Keyed throttle: of the calls made under one tag, only the first runs until
// its duration has passed. Entries expire on platform::Clock time and are
// dropped by the next call that finds them expired. Interface thread only.

#include <QString>
#include <QtGlobal>

#include <functional>

class Throttle {
 public:
  // Runs `callback` at once unless a call under `tag` ran within the last `durationMs`.
  static void throttle(const QString& tag, qint64 durationMs, const std::function<void()>& callback);
};
