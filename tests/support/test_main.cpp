// The main of every test program: a private HOME and XDG folders (so preferences,
// the database and Downloads never touch the developer's own), the offscreen
// platform, and one QApplication for widgets, timers and sockets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>

#include "common/utils/net/http_client_assembly.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/services.h"
#include "sanitizer_defaults.h"

namespace {

// Points HOME and the XDG folders at `root`, so preferences, the database and
// Downloads of a case never touch the developer's own or another case's.
void useHome(const QString& root) {
  const QByteArray path = root.toUtf8();
  qputenv("HOME", path);
  qputenv("XDG_DATA_HOME", path + "/.local/share");
  qputenv("XDG_CONFIG_HOME", path + "/.config");
  qputenv("XDG_CACHE_HOME", path + "/.cache");
  qputenv("XDG_RUNTIME_DIR", path + "/run");
  QDir().mkpath(root + QStringLiteral("/run"));
  QFile::setPermissions(root + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The client's records on standard error, but for the debug ones: those (the speech
// engine's hundred voices at every start, among others) would bury a failure's
// message in what ctest prints of a failed program.
void printRecordsButDebug() {
  LogManager::setSink([](LogLevel level, const QStringList& lines) {
    if (level == LogLevel::debug) return;
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
  });
}

// The cases of one program run in one process, each as in a fresh one: a HOME of
// its own, the records printed as above, and after it no services and the real clock.
class FreshCase : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshCase(QString root) : root_(std::move(root)) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    useHome(root_ + QStringLiteral("/case%1").arg(++cases_));
    printRecordsButDebug();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    platform::Services::reset();
    platform::Clock::reset();
  }

 private:
  QString root_;
  int cases_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  testing_support::keepSanitizerDefaults();
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvelle-test-XXXXXX"));
  if (!home.isValid()) return 1;
  useHome(home.path());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No session bus: the token's key never reaches the developer's own keyring. The
  // keyring cases start buses of their own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path().toUtf8() + "/no-bus");

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));
  // As start-up does, for the cases that send requests without the whole client.
  HttpClientAssembly::install();
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCase(home.path()));
  const int status = RUN_ALL_TESTS();
  // Pool threads end before the leak checker stops the process's threads at exit:
  // it can crash reading the thread-local blocks of threads that are still running.
  QThreadPool::globalInstance()->waitForDone();
  return status;
}
