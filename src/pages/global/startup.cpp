#include "pages/global/startup.h"

#include "common/widgets/my_cupertino_dialog.h"
#include "common/widgets/wrap_anywhere_text.h"
#include "data/service/database/database_notice.h"
#include "data/service/database/local_database.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/global/locked_database_face.h"
#include "pages/global/my_app.h"
#include "pages/global/startup_notice.h"
#include "platform/font_warm_up.h"
#include "platform/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace {

// A damaged database was kept aside and a new one made, at start or during the
// run: the user hears what happened and where the old file is, over the window,
// until they close it.
void tellOfKeptDatabase(QWidget* window) {
  const std::optional<QString> kept = LocalDatabase::takeKeptDamaged();
  if (!kept) return;
  auto* text = new QWidget;
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* what = new QLabel(
      QStringLiteral(
          "本地数据库文件已损坏，已新建一个空的数据库，已下载和导入的书需要重新下载或导入。损坏的原文件保存在："),
      text);
  what->setTextFormat(Qt::PlainText);
  what->setWordWrap(true);
  column->addWidget(what);
  // The path broken anywhere: a label would cut off the part longer than a line.
  column->addWidget(new WrapAnywhereText(*kept, text));
  auto* dialog = new MyCupertinoDialog(QStringLiteral("提示"), text, window);
  dialog->cancelButton()->hide();
  platform::OverlayHost::of(window)->show(dialog, platform::OverlayHost::Kind::modal);
}

QCoro::Task<> run(std::function<void(MyApp*)> shown, std::function<void(int)> ended) {
  QString failure;
  bool cancelled = false;
  MyApp* app = nullptr;
  try {
    app = co_await Startup::start();
  } catch (const StartupCancelled&) {
    cancelled = true;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown failure");
  }
  if (!app) {
    if (!cancelled)
      StartupNotice::tell(QString::fromUtf8(StartupNotice::kFailedPrefix) + failure, StartupNotice::Kind::failure);
    ended(cancelled ? 0 : 1);
    co_return;
  }
  if (shown) shown(app);
}

}  // namespace

QCoro::Task<MyApp*> Startup::start() {
  // The tabs' first frame needs the fonts: they are found while the phases wait.
  platform::FontWarmUp::start();
  // Shown only while the database is locked by another program; gone with the window's arrival.
  LockedDatabaseFace face;
  co_await Global::init();
  co_await GlobalSync::init(&face);
  auto* app = new MyApp;
  app->setAttribute(Qt::WA_DeleteOnClose);
  if (QWidget* waited = face.window()) app->move(waited->pos());
  app->show();
  tellOfKeptDatabase(app);
  // Damage met later in the run is told the same way, over the window.
  QObject::connect(&DatabaseNotice::instance(), &DatabaseNotice::damageKept, app, [app] { tellOfKeptDatabase(app); });
  co_return app;
}

void Startup::launch(std::function<void(MyApp*)> shown, std::function<void(int code)> ended) {
  if (!ended) ended = [](int code) { QCoreApplication::exit(code); };
  // Started from the event loop, so that awaited steps can resume.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [shown = std::move(shown), ended = std::move(ended)] { run(shown, ended); },
      Qt::QueuedConnection);
}
