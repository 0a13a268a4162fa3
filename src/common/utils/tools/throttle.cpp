#include "common/utils/tools/throttle.h"

#include "platform/clock.h"

#include <QHash>

namespace {

// Tag to the time (ms since the epoch) at which its next call may run.
QHash<QString, qint64>& expiries() {
  static QHash<QString, qint64> map;
  return map;
}

}  // namespace

void Throttle::throttle(const QString& tag, qint64 durationMs, const std::function<void()>& callback) {
  const qint64 now = platform::Clock::nowMs();
  QHash<QString, qint64>& map = expiries();
  map.removeIf([now](const QHash<QString, qint64>::iterator it) { return it.value() < now; });
  if (map.contains(tag)) return;
  // Stored before the call so that a callback throttling the same tag is held back.
  map.insert(tag, now + durationMs);
  if (callback) callback();
}
