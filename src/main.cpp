#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "pages/global/startup.h"
#include "platform/memory_release.h"
#include "platform/services.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
  platform::releaseLargeBlocksToSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));

  const auto parsed = LaunchOptions::parse(QApplication::arguments());
  if (const auto* error = std::get_if<QString>(&parsed)) {
    std::fprintf(stderr, "orvelle: %s\n", error->toLocal8Bit().constData());
    return 2;
  }
  const LaunchOptions& options = std::get<LaunchOptions>(parsed);
  LaunchOptions::setCurrent(options);
  // Files opened with the client wait for the local shelf to take them.
  if (!options.files.isEmpty()) ReceiveSharing::share(options.files);

  Startup::launch();
  const int code = QApplication::exec();
  // The services close while the application still exists, newest first.
  platform::Services::reset();
  return code;
}
