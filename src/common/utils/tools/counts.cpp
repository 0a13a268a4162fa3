/*
 * Clamps a count for display and pins an overflowing sum to whichever end of the range the sign of
 * delta points at.
 */
#include "common/utils/tools/counts.h"

#include <limits>

QString Counts::text(qint64 count) {
  if (count > kMaxShown) return QString::number(kMaxShown) + QLatin1Char('+');
  return QString::number(count < 0 ? 0 : count);
}

qint64 Counts::add(qint64 count, qint64 delta) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(count, delta, &sum)) return sum;
  return delta > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
