/*
 * Converts between seconds and colon-separated text. The two directions are not inverses: format
 * leaves out the hours below one hour, while parse insists on three parts.
 */
#include "common/utils/tools/duration_utils.h"

#include <QStringList>

namespace {

// The width of 2 is a minimum, so nothing is cut off: 100 hours show as "100:00:00".
QString twoDigitField(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString DurationUtils::format(qint64 seconds) {
  const qint64 total = std::max<qint64>(0, seconds);
  const qint64 hours = total / 3600;
  const QString minutesAndSeconds = twoDigitField(total / 60 % 60) + QLatin1Char(':') + twoDigitField(total % 60);
  return hours > 0 ? twoDigitField(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

Result<std::chrono::seconds> DurationUtils::parse(const QString& text) {
  const auto invalid = [] {
    return Result<std::chrono::seconds>::failure(QStringLiteral("Invalid timestamp format."));
  };
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 3) return invalid();
  qint64 values[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toLongLong(&ok);
    // Bounded so that the sum below cannot overflow.
    if (!ok || values[i] < -1'000'000'000LL || values[i] > 1'000'000'000LL) return invalid();
  }
  // The parts are summed without being held to 0-59, so "0:90:0" gives 5400 seconds.
  return Result<std::chrono::seconds>::success(std::chrono::seconds(values[0] * 3600 + values[1] * 60 + values[2]));
}
