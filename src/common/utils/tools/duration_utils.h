#pragma once
// Play positions and time marks.

#include "common/utils/tools/result.h"

#include <QString>

#include <chrono>

class DurationUtils {
 public:
  // "mm:ss", with "HH:" in front from one hour on: 59 -> "00:59", 3661 -> "01:01:01".
  // A negative count shows as 0.
  static QString format(qint64 seconds);

  // "h:m:s", exactly three integer parts; anything else fails with "Invalid timestamp format.".
  static Result<std::chrono::seconds> parse(const QString& text);
};
