// The shell against the sample service on loopback: the faces while the page
// configuration cannot load, the tabs in the server's order once it can, the
// files opened with the client, the unread badge and the sign-in-gated tabs.

#include "canned.h"
#include "catalogue.h"
#include "common/routers/app_pages.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/http_util.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "common/widgets/agree_protocol_view.h"
#include "common/widgets/application_bottom_bar_page.h"
#include "data/entities/qv_user.h"
#include "data/entities/wire/json_writer.h"
#include "data/repositories/unawaited_post.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "pages/home/plus_home_page.h"
#include "pages/local/local_book_page.h"
#include "pages/local/localbook_controller.h"
#include "pages/mine/mine_page.h"
#include "pages/shelf/shelf_page.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/page_view.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/client_run.h"
#include "support/fake_connectivity.h"
#include "support/settle_requests.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

using platform::Services;
using testing_support::await;
using testing_support::spinUntil;

QString q(const std::string& text) { return QString::fromStdString(text); }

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
  QStringList tabTitles() const {
    QStringList titles;
    for (const ApplicationVO& tab : controller().tabs()) titles << tab.item.title;
    return titles;
  }

  testing_support::ScopedFakeMachine machine;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.clearAnswers();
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

class RecordingLocalbookController final : public LocalbookController {
 public:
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
  auto& localbook = static_cast<RecordingLocalbookController&>(
      Services::put<LocalbookController>(std::make_unique<RecordingLocalbookController>()));
  ReceiveSharing::share({"/home/reader/books/长夜.txt", "/home/reader/books/cover.pdf"});
  startClient();
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_TRUE(spinUntil([&] { return localbook.imported.size() == 1; }));
  ASSERT_EQ(localbook.verified.size(), 1);
  ASSERT_TRUE(localbook.verified[0].has_value());
  EXPECT_EQ(localbook.verified[0]->bookQuantity, 100);
  EXPECT_EQ(localbook.verified[0]->restriction, 2);
  EXPECT_EQ(localbook.imported[0], (QList<MyFile>{{"/home/reader/books/长夜.txt", "长夜.txt"},
                                                  {"/home/reader/books/cover.pdf", "cover.pdf"}}));
  auto* bar = qobject_cast<ApplicationBottomBarPage*>(shell()->content());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(spinUntil([&] { return bar->pageView()->currentPage() == 1; }));

  // Refused by the shelf's limits: nothing is imported and the tab stays.
  localbook.allow = false;
  controller().handleJumpToPage(1);
  ReceiveSharing::share({"/home/reader/books/more.txt"});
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
class RecordingPlayerManager final : public PlayerManager {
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
  auto& audio =
      static_cast<RecordingPlayerManager&>(Services::put<PlayerManager>(std::make_unique<RecordingPlayerManager>()));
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
  auto& audio =
      static_cast<RecordingPlayerManager&>(Services::put<PlayerManager>(std::make_unique<RecordingPlayerManager>()));
  startClient();
  EXPECT_EQ(ConfigService::to().device().mobileId, QStringLiteral("machine-0001"));
  ASSERT_TRUE(reaches(ApplicationController::loaded));
  ASSERT_TRUE(spinUntil([&] { return audio.started == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(consentDialog(app), nullptr);
  EXPECT_EQ(machine.device().calls, 1);
  EXPECT_TRUE(spinUntil([&] { return service.requestsTo("/portal/checkUpdate").size() == 1; }));
}

}  // namespace
