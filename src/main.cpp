#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "platform/memory_release.h"
#include "platform/services.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>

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

  // One copy per profile: a second launch hands its files to the running one and ends.
  platform::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  switch (instance.start(options.files)) {
    case platform::SingleInstance::Role::handedOver:
      return 0;
    case platform::SingleInstance::Role::unguarded:
      std::fprintf(stderr, "orvelle: %s; running without the one-copy guard\n",
                   instance.errorString().toLocal8Bit().constData());
      break;
    case platform::SingleInstance::Role::first:
      break;
  }
  QPointer<MyApp> window;
  QObject::connect(&instance, &platform::SingleInstance::activated, &app, [&window](const QStringList& files) {
    if (!files.isEmpty()) ReceiveSharing::share(files);
    if (window) window->bringToFront();
  });
  // Files opened with the client wait for the local shelf to take them.
  if (!options.files.isEmpty()) ReceiveSharing::share(options.files);

  Startup::launch([&window](MyApp* shown) { window = shown; });
  const int code = QApplication::exec();
  // The services close while the application still exists, newest first.
  platform::Services::reset();
  return code;
}
