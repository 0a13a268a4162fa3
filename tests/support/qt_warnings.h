#pragma once
// Collects the warnings Qt prints while it lives (layout trouble, painting on a
// bad device, style sheet errors), so that a view test can insist on none.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

class QtWarningRecorder {
 public:
  QtWarningRecorder() : previous_(qInstallMessageHandler(&QtWarningRecorder::handle)) { active() = this; }
  ~QtWarningRecorder() {
    active() = nullptr;
    qInstallMessageHandler(previous_);
  }
  QtWarningRecorder(const QtWarningRecorder&) = delete;
  QtWarningRecorder& operator=(const QtWarningRecorder&) = delete;

  const QStringList& warnings() const { return warnings_; }

 private:
  static QtWarningRecorder*& active() {
    static QtWarningRecorder* recorder = nullptr;
    return recorder;
  }

  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtWarningRecorder* self = active();
    if (self && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)) self->warnings_.append(message);
    if (self && self->previous_) self->previous_(type, context, message);
  }

  QtMessageHandler previous_;
  QStringList warnings_;
};

}  // namespace testing_support
