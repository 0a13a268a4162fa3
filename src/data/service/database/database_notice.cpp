#include "data/service/database/database_notice.h"

#include <QCoreApplication>

DatabaseNotice::DatabaseNotice() {
  // Made on whichever thread reports first; it lives where the interface does.
  if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
}

DatabaseNotice& DatabaseNotice::instance() {
  static DatabaseNotice* notice = new DatabaseNotice;  // never torn down: the database thread may still report
  return *notice;
}

void DatabaseNotice::reportLockWait() {
  DatabaseNotice& notice = instance();
  QMetaObject::invokeMethod(
      &notice, [&notice] { emit notice.lockWaitBegan(); }, Qt::QueuedConnection);
}

void DatabaseNotice::reportDamageKept() {
  DatabaseNotice& notice = instance();
  QMetaObject::invokeMethod(
      &notice, [&notice] { emit notice.damageKept(); }, Qt::QueuedConnection);
}

void DatabaseNotice::reportWriteFailed(const QString& message) {
  DatabaseNotice& notice = instance();
  QMetaObject::invokeMethod(
      &notice, [&notice, message] { emit notice.writeFailed(message); }, Qt::QueuedConnection);
}
