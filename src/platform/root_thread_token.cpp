#include "platform/root_thread_token.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

namespace platform {

QString rootThreadToken() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return {};
  // Made on first use and kept for the run.
  static const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return token;
}

}  // namespace platform
