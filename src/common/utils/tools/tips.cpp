/*
 * Shows messages as snack bars in the root navigator's window, or logs them when there is none,
 * and formats coin prices. The throttled form goes through the shared Throttle map.
 */
#include "common/utils/tools/tips.h"

#include "common/utils/tools/throttle.h"
#include "platform/logger.h"
#include "platform/navigator.h"

void Tips::tip(const QString& title, const QString& message, platform::SnackPosition snackPosition) {
  platform::Navigator* root = platform::Navigator::root();
  if (!root) {
    logger().info(QStringLiteral("No window for the tip %1: %2").arg(title, message));
    return;
  }
  platform::SnackBar::show(root, platform::SnackBarOptions{
                                     .title = title,
                                     .message = message,
                                     .position = snackPosition,
                                     .margin = QMargins(50, 100, 50, 100),
                                 });
}

void Tips::throttleTip(const QString& title, const QString& message) {
  // The title is the throttle tag, so another message under the same title is dropped too.
  // Capturing by reference works because the callback runs before throttle returns.
  Throttle::throttle(title, kThrottleMs, [&] { tip(title, message); });
}

QString Tips::toUnit(std::optional<qint64> price) {
  if (!price) return QString();
  if (*price == 0) return QStringLiteral("免费");
  return QString::number(*price) + QStringLiteral("漫币");
}
