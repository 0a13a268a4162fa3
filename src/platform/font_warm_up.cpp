#include "platform/font_warm_up.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include "platform/linux/font_configuration.h"
#endif

namespace platform {

namespace {

// Opening a CJK face takes milliseconds, and each thread opens its own: the
// interface thread's are opened the first time the event loop waits, not when
// the first label is measured.
void openInterfaceFaces() {
  // A Latin and a Han letter: the text font and its CJK fallback, plain and bold.
  const QString sample = QStringLiteral("A") + QChar(0x4E2D);
  for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
    QFont font = QGuiApplication::font();
    font.setWeight(weight);
    QFontMetrics(font).horizontalAdvance(sample);
  }
}

}  // namespace

void FontWarmUp::start() {
  static bool started = false;  // interface thread only
  if (started) return;
  started = true;
#if !defined(Q_OS_WIN)
  // Windows fills its font database through the interface thread's device context.
  // The database guards itself with its own lock, so a lookup on the interface
  // thread meanwhile only waits for the filling to end.
  QThreadPool::globalInstance()->start([] {
    linux_fonts::leaveOutWebFonts();
    QFontDatabase::families();
  });
#endif
  QTimer::singleShot(0, QCoreApplication::instance(), &openInterfaceFaces);
}

}  // namespace platform
