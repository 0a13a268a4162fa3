#pragma once
// Keyed debounce: of a burst of calls under one tag, only the last one's
// callback runs, one duration after that call. Timers run on platform::Clock
// time. Interface thread only.

#include <QString>
#include <QtGlobal>

#include <functional>

class EasyDebounce {
 public:
  // Cancels the pending call of `tag` and schedules `callback` after `durationMs`;
  // a zero duration runs it at once.
  static void debounce(const QString& tag, qint64 durationMs, std::function<void()> callback);
  // Drops the pending call of `tag`, if any.
  static void cancel(const QString& tag);
};
