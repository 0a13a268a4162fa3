#include "platform/disk_full_notice.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

DiskFullNotice::DiskFullNotice() {
  // Made on whichever thread reports first; it lives where the interface does.
  if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
}

DiskFullNotice& DiskFullNotice::instance() {
  static DiskFullNotice* notice = new DiskFullNotice;  // never torn down: workers may still report
  return *notice;
}

void DiskFullNotice::report(const QString& path) {
  DiskFullNotice& notice = instance();
  QMetaObject::invokeMethod(
      &notice, [&notice, path] { emit notice.diskFull(path); }, Qt::QueuedConnection);
}

}  // namespace platform
