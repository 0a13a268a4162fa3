// The main of every test program: a private HOME and XDG folders (so preferences,
// the database and Downloads never touch the developer's own), the offscreen
// platform, and one QApplication for widgets, timers and sockets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include "platform/clock.h"
#include "sanitizer_defaults.h"

namespace {

class ClockReset : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { platform::Clock::reset(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing_support::keepSanitizerDefaults();
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvelle-test-XXXXXX"));
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toUtf8();
  qputenv("HOME", root);
  qputenv("XDG_DATA_HOME", root + "/.local/share");
  qputenv("XDG_CONFIG_HOME", root + "/.config");
  qputenv("XDG_CACHE_HOME", root + "/.cache");
  qputenv("XDG_RUNTIME_DIR", root + "/run");
  QDir().mkpath(home.path() + QStringLiteral("/run"));
  QFile::setPermissions(home.path() + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClockReset);
  const int status = RUN_ALL_TESTS();
  // Pool threads end before the leak checker stops the process's threads at exit:
  // it can crash reading the thread-local blocks of threads that are still running.
  QThreadPool::globalInstance()->waitForDone();
  return status;
}
