// The shell against the sample service on loopback: the faces while the page
// configuration cannot load, the tabs in the server's order once it can, the
// files opened with the client, the unread badge and the sign-in-gated tabs.

#include "canned.h"
#include "catalogue.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/routers/app_pages.h"
#include "common/services/collection_service.h"
#include "common/services/config_service.h"
#include "common/services/message_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/database_write_tip.h"
#include "common/utils/tools/disk_full_tip.h"
#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "common/widgets/agree_protocol_view.h"
#include "common/widgets/application_bottom_bar_page.h"
#include "common/widgets/corner_mark_widget.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "common/widgets/wrap_anywhere_text.h"
#include "data/entities/qv_user.h"
#include "data/entities/wire/json_writer.h"
#include "data/modle/local_book.h"
#include "data/net/http_client.h"
#include "data/net/http_util.h"
#include "data/repositories/unawaited_post.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "pages/home/plus_home_page.h"
#include "pages/local/import_ctrl.h"
#include "pages/local/local_book_page.h"
#include "pages/local/localbook_controller.h"
#include "pages/login/agree_protocol.h"
#include "pages/login/login_page.h"
#include "pages/mine/mine_page.h"
#include "pages/shelf/shelf_page.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/page_view.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/client_run.h"
#include "support/database_files.h"
#include "support/fake_connectivity.h"
#include "support/loop_watch.h"
#include "support/qt_text.h"
#include "support/settle_requests.h"
#include "support/small_disk.h"
#include "support/tips.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

using platform::Services;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    // A second of retry passes in 125 ms; the connect time-out in under a second.
    platform::Clock::setScale(8);
    testing_support::useSampleService(service);
  }

  void TearDown() override {
    // The update check and the profile refresh run on by themselves; their requests
    // must end before the run does.
    EXPECT_TRUE(spinUntil([] { return !AppUpdateUtil::instance().running(); }));
    testing_support::settleRequests();
    testing_support::endClientRun(app, service);
  }

  // Both start-up phases, then the root view on the shell, as the client starts.
  void startClient() { app = await(Startup::start()); }

  ApplicationPage* shell() const { return qobject_cast<ApplicationPage*>(app->navigator()->routes().first()->page()); }
  ApplicationController& controller() const { return Services::find<ApplicationController>(); }
  bool reaches(int state, int realMs = 5000) const {
    return spinUntil([&] { return shell() && shell()->loadState() == state; }, realMs);
  }
  void refuseApi() {
    for (const std::string& listener : service.listeners()) {
      if (listener.rfind("api", 0) == 0) service.setFault(listener, "", sample::FaultMode{sample::FaultKind::Refuse});
    }
  }
  int configRequests() const { return int(service.requestsTo("/portal/pageConfig").size()); }
  void onEveryApiRoot(const std::string& path, sample::FaultMode mode) {
    for (const std::string& listener : service.listeners()) {
      if (listener.rfind("api", 0) == 0) service.setFault(listener, path, mode);
    }
  }
  QStringList tabTitles() const {
    QStringList titles;
    for (const ApplicationVO& tab : controller().tabs()) titles << tab.item.title;
    return titles;
  }

  testing_support::ScopedFakeMachine machine;
  testing_support::FaultyDisk disk;  // outlives the run of a case that gives it to its writers
  sample::SampleService service;
  MyApp* app = nullptr;
};

TEST_F(ShellTest, AClosedPortShowsTheNetworkErrorFaceAndTheTabsComeByThemselvesOnceTheServiceAnswers) {
  refuseApi();
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::failed));
  EXPECT_EQ(shell()->content()->objectName(), QStringLiteral("ApplicationError"));
  EXPECT_TRUE(shell()->isRetrying());

  service.clearFaults();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  EXPECT_FALSE(shell()->isRetrying());
  EXPECT_EQ(tabTitles(), QStringList({"首页", "本地", "书架", "我的"}));
  EXPECT_NE(qobject_cast<ApplicationBottomBarPage*>(shell()->content()), nullptr);
}

TEST_F(ShellTest, OfflineAFailedLoadShowsTheOfflineStateAndKeepsAsking) {
  machine.connectivity().change({platform::ConnectivityResult::none});
  refuseApi();
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::offline));
  EXPECT_EQ(shell()->content()->objectName(), QStringLiteral("ApplicationError"));
  EXPECT_TRUE(shell()->isRetrying());
}

// A configuration that cannot make tabs must not leave the loading face up for good.
TEST_F(ShellTest, AConfigurationThatMakesNoTabsShowsTheErrorFaceAndIsAskedForAgain) {
  struct Case {
    const char* what;
    std::function<void(sample::SampleService&)> answer;
  };
  const Case cases[] = {
      {"wrong types", [](auto& s) { s.setFilter("/portal/pageConfig", sample::canned::wrongTypes()); }},
      {"no data", [](auto& s) { s.setAnswer("/portal/pageConfig", sample::canned::code(401)); }},
      {"a page without name",
       [](auto& s) {
         s.setAnswer(
             "/portal/pageConfig",
             sample::canned::envelope(200, R"({"vwPageVOS":[{"pageType":1},{"pageName":"我的","pageType":4}]})"));
       }},
  };
  // Each case's answer replaces the one before without a moment of the built-in
  // configuration between them (a canned answer goes before a filter): a retry in
  // such a moment would load the tabs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.answer(service);
    if (!app) startClient();
    ASSERT_TRUE(reaches(ApplicationController::failed));
    const int asked = configRequests();
    EXPECT_TRUE(spinUntil([&] { return configRequests() >= asked + 2; }));
    EXPECT_EQ(shell()->content()->objectName(), QStringLiteral("ApplicationError"));
  }
  service.clearAnswers();
  EXPECT_TRUE(reaches(ApplicationController::loaded));
}

// A configuration of 100 MB ends at the client's limit each time it is asked for, and
// the retries do not add up: what the client holds stays about one answer's limit.
TEST_F(ShellTest, AnOversizedConfigurationFailsAtTheLimitAndItsRetriesDoNotAddUp) {
  onEveryApiRoot("/portal/pageConfig", {sample::FaultKind::HugeChunked, 100});
  startClient();
  // 16 MiB go over loopback before the cut: slower than a short answer on a loaded machine.
  ASSERT_TRUE(reaches(ApplicationController::failed, 60'000));
  EXPECT_EQ(shell()->content()->objectName(), QStringLiteral("ApplicationError"));
  // The client is up and its error face shown: what the retries cost comes on top.
  ASSERT_TRUE(spinUntil([&] { return configRequests() >= 3; }));
  testing_support::LoopWatch retries;
  ASSERT_TRUE(spinUntil([&] { return configRequests() >= 7; }));
  retries.stop();
  EXPECT_LT(retries.heldGrowth(), 3 * HttpClientOptions::kMaxAnswerBytes);

  service.clearFaults();
  ASSERT_TRUE(reaches(ApplicationController::loaded, 60'000));
}

// A request still out when the retry's second comes is not joined by another: a slow
// answer would otherwise have the requests pile up, one more every second.
TEST_F(ShellTest, WhileAConfigurationRequestIsOutTheRetryAsksNoMore) {
  // The held request outlasts the ticks watched here by far.
  platform::Clock::setPeerScale(0.1);
  onEveryApiRoot("/portal/pageConfig", {sample::FaultKind::Status, 500});
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::failed));
  auto* retry = controller().findChild<QTimer*>();
  ASSERT_NE(retry, nullptr);
  onEveryApiRoot("/portal/pageConfig", {sample::FaultKind::Stall});
  service.clearLog();
  QSignalSpy ticks(retry, &QTimer::timeout);
  ASSERT_TRUE(spinUntil([&] { return ticks.count() >= 6; }));
  EXPECT_EQ(configRequests(), 1);

  // The held request ends, and the next tick's request brings the tabs.
  service.clearFaults();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
}

TEST_F(ShellTest, TabsFollowTheServersOrderAndPageTypes) {
  service.setAnswer("/portal/pageConfig", sample::canned::envelope(200, R"({"vwPageVOS":[
      {"pageName":"个人","pageType":7,"needLogin":0,"myPageConfig":{"ifPaid":0}},
      {"pageName":"书架","pageType":3,"needLogin":1},
      {"pageName":"本地","pageType":2,"importPageConfig":{"bookQuantity":5}},
      {"pageName":"首页","pageType":1,"vwChannelVOS":[]}]})"));
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  EXPECT_EQ(tabTitles(), QStringList({"个人", "书架", "本地", "首页"}));

  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(dynamic_cast<MinePage*>(bar->page(0)), nullptr);
  EXPECT_NE(dynamic_cast<ShelfPage*>(bar->page(1)), nullptr);
  auto* local = dynamic_cast<LocalBookPage*>(bar->page(2));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->importPageConfig().bookQuantity, 5);
  EXPECT_NE(dynamic_cast<PlusHomePage*>(bar->page(3)), nullptr);
  // ifPaid 0 turns the mine tab's messages off: no badge anywhere.
  for (const ApplicationVO& tab : controller().tabs())
    EXPECT_TRUE(tab.item.badge.isNull()) << tab.item.title.toStdString();
  EXPECT_TRUE(controller().tabs()[1].item.needLogin);
  const std::pair<const char*, const char*> icons[] = {{"person_outline", "person"},
                                                       {"favorite_border", "favorite"},
                                                       {"archive_outlined", "archive"},
                                                       {"home_outlined", "home"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(controller().tabs()[i].item.icon, QString::fromLatin1(icons[i].first)) << i;
    EXPECT_EQ(controller().tabs()[i].item.activeIcon, QString::fromLatin1(icons[i].second)) << i;
  }

  const std::pair<int, int> jumps[] = {{1, 3}, {2, 2}, {3, 1}, {7, 0}, {4, 0}, {9, 0}};
  for (const auto& [pageType, index] : jumps) {
    controller().handleJumpToPage(pageType);
    EXPECT_EQ(bar->pageView()->currentPage(), index) << "pageType " << pageType;
  }
}

TEST_F(ShellTest, SignedOutAGatedTabOpensSignInAndTheBarKeepsItsTab) {
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  bar->navigation()->tap(2);  // 书架, needLogin 1
  ASSERT_TRUE(spinUntil([&] { return app->navigator()->current()->name() == AppRoutes::signIn; }));
  EXPECT_EQ(bar->selectedIndex().value(), 0);
  EXPECT_EQ(bar->pageView()->currentPage(), 0);

  app->navigator()->pop();
  bar->navigation()->tap(1);  // 本地 needs nobody
  EXPECT_TRUE(spinUntil([&] { return bar->pageView()->currentPage() == 1; }));
  EXPECT_EQ(bar->selectedIndex().value(), 1);
}

// A user signed in on an earlier run: the token and the profile the store keeps.
void storeSignedInUser(const std::string& token) {
  StorageService* earlier = await(StorageService::init());
  await(UserService::setToken(q(token)));
  QvUser user;
  user.userId = q(sample::ids::kUserId);
  await(earlier->setString(QLatin1String(StorageKeys::kUserProfile), q(wire::dump(user.toJson()))));
}

sample::CannedAnswer pulledMessages() {
  return sample::canned::envelope(200, R"({"messageSubjects":[{"subject":"notice","title":"通知","messageType":1,
      "lastNoticeTime":"2024-01-02 03:04:05","lastMessageId":12,"messageBodies":[
      {"messageId":11,"title":"t","noticeTime":"2024-01-02 03:04:05","jumpType":0,"jumpParam":"","content":"c",
       "messageEventType":0,"fromUserId":"10000"},
      {"messageId":12,"title":"t","noticeTime":"2024-01-02 03:04:05","jumpType":0,"jumpParam":"","content":"c",
       "messageEventType":0,"fromUserId":"10000"}]}]})");
}

TEST_F(ShellTest, SignedInTheMineTabsBadgeShowsTheUnreadCountOfTheMessagePull) {
  storeSignedInUser(service.catalogue().tokenFor(sample::ids::kUserMobile));
  service.setAnswer("/portal/pullMessage", pulledMessages());
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  platform::ObservableInt* badge = controller().tabs()[3].item.badge;
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(spinUntil([&] { return badge->value() == 2; }));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dynamic_cast<MinePage*>(bar->page(3))->unread(), badge) << "the mine page counts with its tab";

  // The message page reading its messages sets the count directly.
  controller().notifyMessage(0);
  EXPECT_EQ(badge->value(), 0);
  EXPECT_TRUE(spinUntil([] { return answer::unawaitedPostsInFlight() == 0; }));
}

// `count` unread notices in one subject.
sample::CannedAnswer manyUnread(int count) {
  std::string bodies;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) bodies += ",";
    bodies += R"({"messageId":)" + std::to_string(i) +
              R"(,"title":"t","noticeTime":"2024-01-02 03:04:05","jumpType":0,"jumpParam":"","content":"c",)"
              R"("messageEventType":0,"fromUserId":"10000"})";
  }
  return sample::canned::envelope(200, R"({"messageSubjects":[{"subject":"notice","title":"通知","messageType":1,)"
                                       R"("lastNoticeTime":"2024-01-02 03:04:05","lastMessageId":)" +
                                           std::to_string(count) + R"(,"messageBodies":[)" + bodies + "]}]}");
}

// The unread badges the window shows now: the bar's and the mine page's, whichever is made.
QList<CornerMarkListenableWidget*> unreadMarks(QWidget* window) {
  return window->findChildren<CornerMarkListenableWidget*>();
}

// The previous account's count goes with it: on the bar, on the mine page, and a count that
// comes in late from a pull of that account is not shown.
TEST_F(ShellTest, SigningOutClearsTheUnreadCountOnTheBarAndTheMinePage) {
  storeSignedInUser(service.catalogue().tokenFor(sample::ids::kUserMobile));
  service.setAnswer("/portal/pullMessage", manyUnread(120));
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_TRUE(spinUntil([&] { return MessageService::to().unreadNum().value() == 120; }));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  auto* mine = dynamic_cast<MinePage*>(bar->page(3));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->unread(), &MessageService::to().unreadNum()) << "the page and the bar show the one count";
  const QList<CornerMarkListenableWidget*> marks = unreadMarks(app);
  ASSERT_GE(marks.size(), 2);
  for (CornerMarkListenableWidget* mark : marks) {
    EXPECT_EQ(mark->count(), 120);
    EXPECT_EQ(CornerMarkWidget::text(mark->count()), QStringLiteral("99+"));
  }

  await(UserService::to().onLogout());
  EXPECT_EQ(MessageService::to().unreadNum().value(), 0);
  for (CornerMarkListenableWidget* mark : unreadMarks(app)) {
    EXPECT_EQ(mark->count(), 0);
    EXPECT_FALSE(mark->isVisible());
  }
  EXPECT_TRUE(mine->balanceLabel()->text().isEmpty());
  controller().notifyMessage(120);  // what a pull under way when the user left would bring
  EXPECT_EQ(MessageService::to().unreadNum().value(), 0);
  EXPECT_TRUE(spinUntil([] { return answer::unawaitedPostsInFlight() == 0; }));
}

TEST_F(ShellTest, SignedOutNoMessagesArePulled) {
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_NE(controller().tabs()[3].item.badge, nullptr);
  await(controller().handlePullMessage());
  EXPECT_TRUE(service.requestsTo("/portal/pullMessage").empty());
}

TEST_F(ShellTest, AMineTabWithoutABadgePullsNoMessages) {
  storeSignedInUser(service.catalogue().tokenFor(sample::ids::kUserMobile));
  service.setAnswer("/portal/pageConfig", sample::canned::envelope(200, R"({"vwPageVOS":[
      {"pageName":"首页","pageType":1},{"pageName":"我的","pageType":4,"myPageConfig":{"ifPaid":0}}]})"));
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  await(controller().handlePullMessage());
  EXPECT_TRUE(service.requestsTo("/portal/pullMessage").empty());
}

// Presses `control` at its centre through the window, as a person would.
void tap(QWidget* window, QWidget* control) {
  const QPoint at = control->mapTo(window, control->rect().center());
  const QWidget* hit = window->childAt(at);
  EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
      << "covered by " << (hit ? hit->metaObject()->className() : "nothing") << " "
      << (hit ? hit->objectName().toStdString() : std::string());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// Signing in from the shelf's tab during a run: the shelf shows the account's books, and
// the empty shelf of before can be pulled down to load again.
TEST_F(ShellTest, SigningInDuringARunFillsTheShelf) {
  {
    // A later launch whose user has put the offered update off: nothing asks first.
    StorageService* earlier = await(StorageService::init());
    await(earlier->setBool(QStringLiteral("device_first_open"), false));
    const std::string offered = service.catalogue().with([](sample::CatalogueData& d) { return d.update.version; });
    await(earlier->setString(QLatin1String(StorageKeys::kUpgradeSkipVersion), q(offered)));
  }
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  app->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  auto* shelf = dynamic_cast<ShelfPage*>(bar->page(2));
  ASSERT_NE(shelf, nullptr);
  ASSERT_TRUE(spinUntil([&] { return shelf->pullRefresherOrdinaryController()->viewState() == ViewState::empty; }));

  tap(app, bar->navigation()->itemButton(2));  // 书架 needs a signed-in user
  ASSERT_TRUE(spinUntil([&] { return app->navigator()->current()->name() == AppRoutes::signIn; }));
  auto* signIn = qobject_cast<LoginPage*>(app->navigator()->current()->page());
  ASSERT_NE(signIn, nullptr);
  QCoreApplication::processEvents();
  signIn->form()->mobileField()->setText(q(sample::ids::kUserMobile));
  signIn->form()->pwdField()->setText(q(sample::ids::kUserPassword));
  signIn->form()->agreement()->toggle();
  tap(app, signIn->form()->submitButton());
  ASSERT_TRUE(spinUntil([&] { return app->navigator()->current()->name() != AppRoutes::signIn; }));
  ASSERT_TRUE(UserService::to().isLogin());

  tap(app, bar->navigation()->itemButton(2));
  ASSERT_TRUE(spinUntil([&] { return bar->pageView()->currentPage() == 2; }));
  ASSERT_TRUE(spinUntil([&] { return shelf->pullRefresherOrdinaryController()->viewState() == ViewState::content; }));
  EXPECT_FALSE(service.requestsTo("/portal/classPageByBookIds").empty());
  QStringList ids;
  for (const ClassPage& card : shelf->pullRefresherOrdinaryController()->items()->list())
    ids << card.bookId.value_or(QString());
  EXPECT_EQ(ids, QStringList({"2001", "1001", "5003"}));
  EXPECT_TRUE(spinUntil([] { return answer::unawaitedPostsInFlight() == 0; }));
}

class RecordingLocalbookController final : public LocalbookController {
 public:
  using LocalbookController::LocalbookController;
  bool allow = true;
  QList<std::optional<ImportPageConfig>> verified;
  QList<QList<MyFile>> imported;
  QCoro::Task<bool> verifyImportBookPermissions(std::optional<ImportPageConfig> config) override {
    verified.append(config);
    co_return allow;
  }
  QCoro::Task<> importBook(QList<MyFile> files) override {
    imported.append(files);
    co_return;
  }
};

TEST_F(ShellTest, FilesGivenAtLaunchAreImportedWithTheLocalTabsLimitsAndTheLocalTabShows) {
  // Made, in place of the shell's own, once the client's services are there.
  Services::lazyPut<LocalbookController>([] {
    return std::make_unique<RecordingLocalbookController>(UserService::to(), CollectionService::to(),
                                                          StorageService::to());
  });
  QTemporaryDir books;
  const QString night = books.filePath(QStringLiteral("长夜.txt"));
  const QString cover = books.filePath(QStringLiteral("cover.pdf"));
  for (const QString& path : {night, cover}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A path that is gone makes no book and is named to the user.
  ReceiveSharing::share({night, books.filePath(QStringLiteral("gone.txt")), cover});
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  auto& localbook = static_cast<RecordingLocalbookController&>(Services::find<LocalbookController>());
  ASSERT_TRUE(spinUntil([&] { return localbook.imported.size() == 1; }));
  EXPECT_EQ(testing_support::latestTip(app), std::pair(QStringLiteral("无法导入"), QStringLiteral("gone.txt 不存在")));
  ASSERT_EQ(localbook.verified.size(), 1);
  ASSERT_TRUE(localbook.verified[0].has_value());
  EXPECT_EQ(localbook.verified[0]->bookQuantity, 100);
  EXPECT_EQ(localbook.verified[0]->restriction, 2);
  EXPECT_EQ(localbook.imported[0], (QList<MyFile>{{night, "长夜.txt"}, {cover, "cover.pdf"}}));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(spinUntil([&] { return bar->pageView()->currentPage() == 1; }));

  // Refused by the shelf's limits: nothing is imported and the tab stays.
  localbook.allow = false;
  controller().handleJumpToPage(1);
  const QString more = books.filePath(QStringLiteral("more.txt"));
  ASSERT_TRUE(QFile(more).open(QIODevice::WriteOnly));
  ReceiveSharing::share({more});
  ASSERT_TRUE(spinUntil([&] { return localbook.verified.size() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(localbook.imported.size(), 1);
  EXPECT_EQ(bar->pageView()->currentPage(), 0);
}

TEST_F(ShellTest, WithoutALocalShelfTabOpenedFilesAreNotTaken) {
  service.setAnswer("/portal/pageConfig",
                    sample::canned::envelope(200, R"({"vwPageVOS":[{"pageName":"首页","pageType":1}]})"));
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  EXPECT_FALSE(ReceiveSharing::isListening());
}

// The real window from start: the consent dialog over the loaded tabs on the first
// launch, the device described only after agreeing, then switching tabs by the bar.
class ShellRecordingPlayerManager final : public PlayerManager {
 public:
  int started = 0;
  QCoro::Task<> initAudio() override {
    ++started;
    co_return;
  }
};

// The dialog while it shows; a closed one may wait for its deferred deletion.
AgreeProtocolView* consentDialog(QWidget* window) {
  auto* dialog = window->findChild<AgreeProtocolView*>();
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

TEST_F(ShellTest, OnTheFirstLaunchTheUserAgreesAndThenSwitchesTabs) {
  auto& audio = static_cast<ShellRecordingPlayerManager&>(
      Services::put<PlayerManager>(std::make_unique<ShellRecordingPlayerManager>()));
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_TRUE(spinUntil([&] { return consentDialog(app) != nullptr; }));
  // Nothing about the device is known or sent before consent.
  EXPECT_TRUE(ConfigService::to().isFirstOpen());
  EXPECT_FALSE(ConfigService::to().device().mobileId.has_value());
  EXPECT_EQ(machine.device().calls, 0);
  EXPECT_EQ(audio.started, 0);

  EXPECT_TRUE(service.requestsTo("/portal/checkUpdate").empty()) << "no update check before consent";
  QTest::mouseClick(consentDialog(app)->agreeButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return consentDialog(app) == nullptr; }));
  ASSERT_TRUE(spinUntil([&] { return ConfigService::to().device().mobileId.has_value(); }));
  EXPECT_EQ(ConfigService::to().device().mobileId, QStringLiteral("machine-0001"));
  EXPECT_EQ(audio.started, 1);
  EXPECT_FALSE(ConfigService::to().isFirstOpen());
  EXPECT_TRUE(StorageService::to().containsKey(QStringLiteral("device_first_open")));

  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar->navigation()->itemButton(1), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return bar->pageView()->currentPage() == 1; }));
  EXPECT_EQ(bar->selectedIndex().value(), 1);
  EXPECT_TRUE(dynamic_cast<LocalBookPage*>(bar->page(1))->isVisibleTo(app));
  EXPECT_TRUE(spinUntil([&] { return service.requestsTo("/portal/checkUpdate").size() == 1; }));
}

TEST_F(ShellTest, OnALaterLaunchTheDeviceIsDescribedAtStartAndNoConsentIsAsked) {
  {
    // What the first launch left behind.
    StorageService* earlier = await(StorageService::init());
    await(earlier->setBool(QStringLiteral("device_first_open"), false));
  }
  auto& audio = static_cast<ShellRecordingPlayerManager&>(
      Services::put<PlayerManager>(std::make_unique<ShellRecordingPlayerManager>()));
  startClient();
  EXPECT_EQ(ConfigService::to().device().mobileId, QStringLiteral("machine-0001"));
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_TRUE(spinUntil([&] { return audio.started == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(consentDialog(app), nullptr);
  EXPECT_EQ(machine.device().calls, 1);
  EXPECT_TRUE(spinUntil([&] { return service.requestsTo("/portal/checkUpdate").size() == 1; }));
}

// The notice of a damaged database kept aside, shown over the window: what
// happened and where the old file is, its path whole however long its parts;
// confirmed, it closes.
void expectKeptDatabaseTold(MyApp* app) {
  MyCupertinoDialog* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    dialog = app->findChild<MyCupertinoDialog*>();
    return dialog && dialog->isVisible();
  }));
  const QString path = LocalDatabase::defaultPath();
  const QStringList kept = QFileInfo(path).dir().entryList({QStringLiteral("my_database.db.damaged-*")});
  ASSERT_EQ(kept.size(), 1);
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  const QString said = texts.join(QLatin1Char('\n'));
  EXPECT_TRUE(said.contains(QStringLiteral("本地数据库文件已损坏"))) << said.toStdString();
  auto* where = dialog->findChild<WrapAnywhereText*>();
  ASSERT_NE(where, nullptr) << said.toStdString();
  EXPECT_EQ(where->toPlainText(), QFileInfo(path).dir().filePath(kept.first()));
  // The file's name alone is longer than a line of the card: broken, not cut off.
  const int width = where->viewport()->width();
  int lines = 0;
  for (QTextBlock block = where->document()->begin(); block.isValid(); block = block.next()) {
    for (int i = 0; i < block.layout()->lineCount(); ++i, ++lines)
      EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), width) << "line " << lines;
  }
  EXPECT_GT(QFontMetrics(where->font()).horizontalAdvance(kept.first()), width);
  EXPECT_GE(lines, 2);
  EXPECT_LE(where->document()->size().height(), where->viewport()->height()) << "its last line shown";
  EXPECT_FALSE(dialog->cancelButton()->isVisible()) << "a notice, not a question";
  const QPointer<MyCupertinoDialog> shown(dialog);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  // Closed; it may still wait for its deferred deletion.
  EXPECT_TRUE(spinUntil([&] { return !shown || !shown->isVisible(); }));
}

void writeLaterLaunch() {
  StorageService* earlier = await(StorageService::init());
  await(earlier->setBool(QStringLiteral("device_first_open"), false));
}

class DamagedDatabaseShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeLaterLaunch();
  }
  // The client starts on a new database and tells of the damaged one.
  void startOnTheDamagedDatabase() {
    startClient();
    ASSERT_TRUE(reaches(ApplicationController::loaded));
    expectKeptDatabaseTold(app);
    EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 0) << "the new database answers";
  }
};

// A damaged database no longer locks the user out: the client starts on a new
// one and says, over the window, what happened and where the old file is.
TEST_F(DamagedDatabaseShellTest, ADamagedDatabaseIsKeptBesideAndTheUserIsToldWhereWhenTheWindowShows) {
  const QString path = LocalDatabase::defaultPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("not a database at all ").repeated(100));
  }
  startOnTheDamagedDatabase();
}

// Damage inside a file whose header is sound (a page of an index overwritten) is
// found by the start's check, not by a later import, and told the same way.
TEST_F(DamagedDatabaseShellTest, DamageInsideADatabaseWithASoundHeaderIsFoundAtStartAndTold) {
  await(LocalDatabase::init());
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("i_book_1"), .bookName = QStringLiteral("长夜")}));
  await(LocalDatabase::close());
  testing_support::overwriteIndexPage(LocalDatabase::defaultPath(), "a_idx");
  startOnTheDamagedDatabase();
}

// Damage that the start could not see, met by an import of the run: the file is
// set aside, the user told over the window, and the next import lands in the new one.
TEST_F(DamagedDatabaseShellTest, DamageMetByAnImportDuringTheRunIsToldAndTheNextImportLands) {
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  // The tables' pages into the file, then one of them damaged there and forgotten by the connection.
  await(LocalDatabase::run([](SqliteConnection& db) {
    db.executeScript("PRAGMA wal_checkpoint(TRUNCATE);");
    return DbAnswer{};
  }));
  testing_support::overwriteIndexPage(LocalDatabase::defaultPath(), "a_idx");
  await(LocalDatabase::run([](SqliteConnection& db) {
    sqlite3_db_release_memory(db.handle());
    return DbAnswer{};
  }));
  QTemporaryDir in;
  auto book = [&](const QString& name) {
    QFile file(in.path() + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString(3000, QChar(0x6C34)).toUtf8());
    return file.fileName();
  };
  ReceiveSharing::share({book(QStringLiteral("长夜.txt"))});
  expectKeptDatabaseTold(app);
  ASSERT_TRUE(spinUntil([] { return !ImportCtrl::getInstance().center().isRunning(); }));

  // The book's row comes before its chapter is queued: the import has ended once its
  // chapter has settled and the queue has stopped.
  bool settled = false;
  const QMetaObject::Connection watch = QObject::connect(&ImportCtrl::getInstance().center(),
                                                         &TaskCenter::chapterSettled, [&settled] { settled = true; });
  ReceiveSharing::share({book(QStringLiteral("白昼.txt"))});
  EXPECT_TRUE(spinUntil([&settled] {
    return settled && !ImportCtrl::getInstance().center().isRunning() &&
           await(DatabaseService::count(LocalBook{})) == 1;
  }));
  QObject::disconnect(watch);
  for (const MyCupertinoDialog* dialog : app->findChildren<MyCupertinoDialog*>())
    EXPECT_FALSE(dialog->isVisible()) << "told once";
}

// A write another program's lock keeps from landing tells the user, in the window.
TEST_F(ShellTest, AWriteThatFailsTellsTheUser) {
  writeLaterLaunch();
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  testing_support::OtherConnection other(LocalDatabase::defaultPath());
  ASSERT_TRUE(other.run("BEGIN IMMEDIATE"));
  QTemporaryDir in;
  QFile file(in.path() + QStringLiteral("/长夜.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QString(3000, QChar(0x6C34)).toUtf8());
  file.close();
  ReceiveSharing::share({file.fileName()});
  const auto said =
      std::pair(QString::fromUtf8(DatabaseWriteTip::kTitle), QString::fromUtf8(DatabaseWriteTip::kMessage));
  EXPECT_TRUE(spinUntil([&] { return testing_support::latestTip(app) == said; }));
  ASSERT_TRUE(other.run("COMMIT"));
  ASSERT_TRUE(spinUntil([] { return !ImportCtrl::getInstance().center().isRunning(); }));
}

// A file opened with the client on a full disk: the import fails, and the user
// hears why in the window.
TEST_F(ShellTest, AnImportOnAFullDiskTellsTheUserTheDiskIsFull) {
  writeLaterLaunch();
  QTemporaryDir in;
  const QString book = in.path() + QStringLiteral("/长夜.txt");
  {
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString(5000, QChar(0x6C34)).toUtf8());
  }
  disk.fillUnder({QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
  Services::put(std::make_unique<ImportCtrl>(disk));
  ReceiveSharing::share({book});
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  const auto said = std::pair(QString::fromUtf8(DiskFullTip::kTitle), QString::fromUtf8(DiskFullTip::kMessage));
  EXPECT_TRUE(spinUntil([&] { return testing_support::latestTip(app) == said; }));
  ASSERT_TRUE(spinUntil([] { return !ImportCtrl::getInstance().center().isRunning(); }));
}

}  // namespace
