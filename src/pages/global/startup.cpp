#include "pages/global/startup.h"

#include "common/values/logger.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "data/service/database/local_database.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/global/my_app.h"
#include "platform/font_warm_up.h"
#include "platform/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {

void reportFailure(const QString& message) {
  std::fprintf(stderr, "orvelle: start-up failed: %s\n", message.toLocal8Bit().constData());
  QMessageBox::critical(nullptr, QString::fromUtf8(MyApp::kTitle), QStringLiteral("启动失败：") + message);
  QCoreApplication::exit(1);
}

// A damaged database was kept aside and a new one made: the user hears what
// happened and where the old file is, over the window, until they close it.
void tellOfKeptDatabase(MyApp* app) {
  const std::optional<QString> kept = LocalDatabase::takeKeptDamaged();
  if (!kept) return;
  auto* text =
      new QLabel(QStringLiteral("本地数据库文件已损坏，已新建一个空的数据库，已下载和导入的书需要重新下载或导入。"
                                "损坏的原文件保存在：\n%1")
                     .arg(*kept));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* dialog = new MyCupertinoDialog(QStringLiteral("提示"), text, app);
  dialog->cancelButton()->hide();
  platform::OverlayHost::of(app)->show(dialog, platform::OverlayHost::Kind::modal);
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
  // The tabs' first frame needs the fonts: they are found while the phases wait.
  platform::FontWarmUp::start();
  co_await Global::init();
  co_await GlobalSync::init();
  auto* app = new MyApp;
  app->setAttribute(Qt::WA_DeleteOnClose);
  app->show();
  tellOfKeptDatabase(app);
  co_return app;
}

void Startup::launch(std::function<void(MyApp*)> shown) {
  // Started from the event loop, so that awaited steps can resume.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [shown = std::move(shown)] { run(shown); }, Qt::QueuedConnection);
}
