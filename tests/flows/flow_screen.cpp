// The offscreen platform's screen of the flows: one on which the window opens at the
// design size, as on a desktop, rather than the platform's 800 x 600, which would
// shrink it. Set before main makes the application.

#include <QByteArray>
#include <QtGlobal>

namespace {
[[maybe_unused]] const bool phoneScreen = [] {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + ORVELLE_FLOW_SCREEN);
  return true;
}();
}  // namespace
