#pragma once
// Collects the warnings Qt prints while it is in scope, so a view test can fail on
// "QPainter::begin: ..." or a layout complaint instead of letting it scroll by.

#include <QStringList>
#include <QtGlobal>

namespace testing_support {

class QtWarnings {
 public:
  QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::handle)) { current() = this; }
  ~QtWarnings() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;

  const QStringList& messages() const { return messages_; }
  QString text() const { return messages_.join(QLatin1Char('\n')); }

 private:
  static QtWarnings*& current() {
    static QtWarnings* collector = nullptr;
    return collector;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtWarnings* self = current();
    if (self && type != QtDebugMsg && type != QtInfoMsg) self->messages_.append(message);
    if (self && self->previous_) self->previous_(type, context, message);
  }

  QtMessageHandler previous_;
  QStringList messages_;
};

}  // namespace testing_support
