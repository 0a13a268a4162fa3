#pragma once
// Collects the warnings Qt and our code print while it lives, so a view test can
// say that showing a view printed none.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

class WarningCatcher {
 public:
  WarningCatcher() {
    current() = this;
    previous_ = qInstallMessageHandler(&WarningCatcher::handle);
  }
  ~WarningCatcher() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  WarningCatcher(const WarningCatcher&) = delete;
  WarningCatcher& operator=(const WarningCatcher&) = delete;

  QStringList warnings() const {
    QMutexLocker lock(&mutex_);
    return warnings_;
  }
  // The warnings one per line, for a failure message.
  QString text() const { return warnings().join(QLatin1Char('\n')); }

 private:
  static WarningCatcher*& current() {
    static WarningCatcher* catcher = nullptr;
    return catcher;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WarningCatcher* self = current();
    if (self && type != QtDebugMsg && type != QtInfoMsg) {
      QMutexLocker lock(&self->mutex_);
      self->warnings_.append(message);
    }
    if (self && self->previous_) self->previous_(type, context, message);
  }

  QtMessageHandler previous_ = nullptr;
  mutable QMutex mutex_;
  QStringList warnings_;
};

}  // namespace testing_support
