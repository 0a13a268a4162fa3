#include "pages/global/client_main.h"

#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "pages/global/startup_notice.h"
#include "platform/memory_release.h"
#include "platform/services.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>

#include <cstdio>

int ClientMain::run(int argc, char* argv[], std::function<void(MyApp*)> shown) {
  platform::releaseLargeBlocksToSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));
  // A log-out or `kill` ends the client as closing its window does: what waits to
  // be written is written. Before the window, the start simply stops.
  platform::TerminationSignals::install([] {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });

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
    case platform::SingleInstance::Role::notAnswering:
      StartupNotice::tell(QString::fromUtf8(StartupNotice::kNotAnswering), StartupNotice::Kind::warning);
      return 1;
    case platform::SingleInstance::Role::profileUnwritable:
      std::fprintf(stderr, "orvelle: %s\n", instance.errorString().toLocal8Bit().constData());
      StartupNotice::tell(StartupNotice::profileUnwritable(instance.profileFolder()), StartupNotice::Kind::failure);
      return 1;
    case platform::SingleInstance::Role::first:
      if (!instance.errorString().isEmpty()) {
        std::fprintf(stderr, "orvelle: %s; later launches cannot hand over their files\n",
                     instance.errorString().toLocal8Bit().constData());
      }
      break;
  }
  QPointer<MyApp> window;
  QObject::connect(&instance, &platform::SingleInstance::activated, &app, [&window](const QStringList& files) {
    if (!files.isEmpty()) ReceiveSharing::share(files);
    if (window) window->bringToFront();
  });
  // Files opened with the client wait for the local shelf to take them.
  if (!options.files.isEmpty()) ReceiveSharing::share(options.files);

  Startup::launch([&window, shown = std::move(shown)](MyApp* root) {
    window = root;
    if (shown) shown(root);
  });
  const int code = QApplication::exec();
  // The services close while the application still exists, newest first.
  platform::Services::reset();
  return code;
}
