/*
 * Holds one process-wide opener that set() replaces; open() calls it, or only writes a log line
 * while none is set.
 */
#include "pages/download/recharge_opener.h"

#include "common/values/logger.h"

namespace {
RechargeOpener::Opener& opener() {
  static RechargeOpener::Opener o;
  return o;
}
}  // namespace

void RechargeOpener::set(Opener o) { opener() = std::move(o); }

void RechargeOpener::open(QWidget* over) {
  if (opener()) {
    opener()(over);
    return;
  }
  logger().info(QStringLiteral("no recharge page yet"));
}
