#include "pages/global/startup.h"

#include "common/values/logger.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/global/my_app.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {

void reportFailure(const QString& message) {
  std::fprintf(stderr, "orvelle: start-up failed: %s\n", message.toLocal8Bit().constData());
  QMessageBox::critical(nullptr, QString::fromUtf8(MyApp::kTitle), QStringLiteral("启动失败：") + message);
  QCoreApplication::exit(1);
}

QCoro::Task<> run(std::function<void(MyApp*)> shown) {
  QString failure;
  MyApp* app = nullptr;
  try {
    app = co_await Startup::start();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown failure");
  }
  if (!app) {
    reportFailure(failure);
    co_return;
  }
  if (shown) shown(app);
}

}  // namespace

QCoro::Task<MyApp*> Startup::start() {
  co_await Global::init();
  co_await GlobalSync::init();
  auto* app = new MyApp;
  app->setAttribute(Qt::WA_DeleteOnClose);
  app->show();
  co_return app;
}

void Startup::launch(std::function<void(MyApp*)> shown) {
  // Started from the event loop, so that awaited steps can resume.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [shown = std::move(shown)] { run(shown); }, Qt::QueuedConnection);
}
