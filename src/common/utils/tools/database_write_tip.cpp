/*
 * Connects the database's failure signal to the log and to a throttled tip; each failure is
 * logged, but the tip also needs a root navigator.
 */
#include "common/utils/tools/database_write_tip.h"

#include "common/utils/tools/tips.h"
#include "data/service/database/database_notice.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <QCoreApplication>

void DatabaseWriteTip::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The application object as context ends the connection when it is destroyed, and has the lambda
  // run in its thread when a write fails on another.
  QObject::connect(&DatabaseNotice::instance(), &DatabaseNotice::writeFailed, QCoreApplication::instance(),
                   [](const QString& reason) {
                     logger().error(QStringLiteral("a database write failed: %1").arg(reason));
                     // Before the window is up the start itself reports what failed.
                     if (!platform::Navigator::root()) return;
                     Tips::throttleTip(QString::fromUtf8(kTitle), QString::fromUtf8(kMessage));
                   });
}
