#include "support/flow/flow_fixture.h"

#include "catalogue.h"
#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/app_update_util.h"
#include "data/entities/qv_user.h"
#include "data/entities/wire/json_writer.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/download_select_page.h"
#include "pages/download/widgets/offline_grid.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "pages/local/import_ctrl.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/screen_adaptation.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/client_run.h"
#include "support/settle_requests.h"

#include <QPushButton>

namespace flow {

namespace {

using testing_support::await;

QString q(const std::string& text) { return QString::fromStdString(text); }

// What Qt prints when a view is painted or laid out wrongly: painters on one device at
// once, effects without a painter, layouts given a widget twice, sizes out of bounds.
bool isViewWarning(const QString& message) {
  static const char* const prefixes[] = {"QPainter",       "QWidgetEffectSourcePrivate",
                                         "QPaintDevice",   "QPaintEngine",
                                         "QLayout",        "QBoxLayout",
                                         "QGridLayout",    "QFormLayout",
                                         "QStackedLayout", "QWidget::",
                                         "QBackingStore",  "QGraphicsEffect"};
  for (const char* prefix : prefixes)
    if (message.startsWith(QLatin1String(prefix))) return true;
  return message.contains(QLatin1String("Unable to set geometry"));
}

}  // namespace

void FlowTest::SetUp() {
  // A flow meets the service as a person does, and a loaded machine must not make a
  // slow answer look like a dead host: the guards against a peer that stopped answering
  // (7 s to connect, 5 s without a byte) wait ten times longer. No flow waits for one.
  platform::Clock::setPeerScale(0.1);
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  testing_support::useSampleService(service);
}

void FlowTest::start(Launch launch) {
  if (!launch.updateOffered) service.catalogue().with([](sample::CatalogueData& d) { d.update.version = "0"; });
  {
    // What an earlier run left behind.
    StorageService* earlier = await(StorageService::init());
    if (launch.consentGiven) await(earlier->setBool(QStringLiteral("device_first_open"), false));
    if (launch.signedIn) {
      const QString token =
          launch.token.isEmpty() ? q(service.catalogue().tokenFor(sample::ids::kUserMobile)) : launch.token;
      await(UserService::setToken(token));
      QvUser user;
      user.userId = QString::fromUtf8(sample::ids::kUserId);
      await(earlier->setString(QLatin1String(StorageKeys::kUserProfile), q(wire::dump(user.toJson()))));
    }
  }
  app_ = await(Startup::start());
  ASSERT_EQ(app_->size(), platform::ScreenAdaptation::kDesignSize)
      << "the window opens at the design size on the flows' screen (tests/flows/phone_screen.json)";
  app_->activateWindow();
  ASSERT_TRUE(testing_support::spinUntil([this] { return app_->isActiveWindow(); }));
  person_.emplace(app_);
  // The shell's tabs; on a first launch the consent dialog lies over them.
  if (launch.consentGiven && launch.tabsExpected) {
    ASSERT_TRUE(me().waitFor("首页"));
  }
}

QStringList FlowTest::qtWarnings() const {
  QStringList found;
  for (const QString& warning : warnings_.warnings())
    if (isViewWarning(warning)) found << warning;
  return found;
}

void FlowTest::TearDown() {
  if (app_) {
    if (HasFailure()) {
      const QString path = shotFolder() + QStringLiteral("/failure.png");
      app_->grab().save(path);
      std::printf("the screen at the failure: %s\n", path.toLocal8Bit().constData());
    }
    // The update check and the profile refresh run on by themselves; their requests
    // end before the run does.
    EXPECT_TRUE(testing_support::spinUntil([] { return !AppUpdateUtil::instance().running(); }));
    // Downloads and imports still running would be cut off with their workers.
    EXPECT_TRUE(testing_support::spinUntil([] {
      auto* downloads = platform::Services::tryFind<DownloadCtrl>();
      auto* imports = platform::Services::tryFind<ImportCtrl>();
      return (!downloads || !downloads->center().isRunning()) && (!imports || !imports->center().isRunning());
    }));
    testing_support::settleRequests();
    testing_support::endClientRun(app_, service);
  } else {
    service.stop();
  }
  person_.reset();
  const QStringList found = qtWarnings();
  EXPECT_TRUE(found.isEmpty()) << found.size() << " warnings of Qt about painting, layouts or sizes:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
}

DbRows FlowTest::rows(const QString& sql) {
  const std::string statement = sql.toStdString();
  return await(LocalDatabase::run([statement](SqliteConnection& db) { return DbAnswer{db.query(statement), 0}; })).rows;
}

::testing::AssertionResult FlowTest::openDownloadPage(const char* bookId) {
  const std::optional<BookDetailResponse> book =
      await(DetailsService::to().getBookPriorityCache(QString::fromUtf8(bookId)));
  if (!book) return ::testing::AssertionFailure() << "the book " << bookId << " does not load";
  platform::Navigator::root()->pushNamed(AppRoutes::download, {{QStringLiteral("book"), QVariant::fromValue(*book)}});
  ::testing::AssertionResult opened = me().waitForRoute(AppRoutes::download);
  if (!opened) return opened;
  return me().waitUntil(
      [this] {
        auto* page = window()->findChild<DownloadSelectPage*>();
        return page && page->controller() && !page->controller()->entries().isEmpty();
      },
      QStringLiteral("the chapters of the download page"));
}

::testing::AssertionResult FlowTest::downloadFreeChapters() {
  auto* page = window()->findChild<DownloadSelectPage*>();
  if (!page || !page->controller()) return ::testing::AssertionFailure() << "no download page is open";
  // The tiles are made anew at every change: each is looked up when it is pressed.
  for (int i = 0; i < page->controller()->entries().size(); ++i) {
    const DownloadChapterViewModde& entry = page->controller()->entries()[i];
    if (isLocked(entry.chapter.lockIconStatus) || entry.selected || !entry.canSelect()) continue;
    ::testing::AssertionResult tapped =
        me().click(Target(QString::number(entry.chapter.sort.value_or(1))).within(page->grid()));
    if (!tapped) return tapped;
  }
  return me().click(Target("下载").within(page->bar()));
}

::testing::AssertionResult FlowTest::openDownloadRecords() {
  while (platform::Navigator::root()->canPop()) platform::Navigator::root()->pop();
  ::testing::AssertionResult step = me().click("我的");
  if (step) step = me().click("下载记录");
  return step;
}

}  // namespace flow
