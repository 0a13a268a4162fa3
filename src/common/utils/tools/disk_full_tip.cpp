#include "common/utils/tools/disk_full_tip.h"

#include "common/utils/tools/tips.h"
#include "platform/disk_full_notice.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <QCoreApplication>

void DiskFullTip::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QObject::connect(&platform::DiskFullNotice::instance(), &platform::DiskFullNotice::diskFull,
                   QCoreApplication::instance(), [](const QString& path) {
                     logger().error(QStringLiteral("disk full writing %1").arg(path));
                     // Before the window is up the tip would only be logged; the
                     // writers try again, and the window hears of the next failure.
                     if (!platform::Navigator::root()) return;
                     Tips::throttleTip(QString::fromUtf8(kTitle), QString::fromUtf8(kMessage));
                   });
}
