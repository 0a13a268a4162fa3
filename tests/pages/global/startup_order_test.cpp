// Start-up in its fixed order: the services of the first phase, the database and
// the engines of the second, and what runs only after consent. The engines and
// the later services are recording fakes registered before start-up, which then
// keeps them in place of its do-nothing ones.

#include "common/services/collection_service.h"
#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/domain_failover_manager.h"
#include "common/utils/net/smart_user_agent_client.h"
#include "common/utils/player/player_manager.h"
#include "data/service/database/local_database.h"
#include "pages/download/download_ctrl.h"
#include "pages/global/global.h"
#include "pages/global/global_sync.h"
#include "pages/local/import_ctrl.h"
#include "pages/payment/wx_sdk_util.h"
#include "platform/pdf_engine.h"
#include "platform/route.h"
#include "platform/services.h"
#include "platform/system_ui.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <optional>
#include <stdexcept>

namespace {

using platform::Services;
using testing_support::await;
using testing_support::spinUntil;

// What the fakes saw, in the order they saw it.
struct Journal {
  QStringList steps;
};

QCoro::Task<bool> databaseIsOpen() {
  bool open = true;
  try {
    co_await LocalDatabase::commitCount();
  } catch (const std::exception&) {
    open = false;
  }
  co_return open;
}

class RecordingDownloadCtrl final : public DownloadCtrl {
 public:
  explicit RecordingDownloadCtrl(Journal& journal) : journal_(journal) {}
  QCoro::Task<> start() override {
    journal_.steps << QStringLiteral("download start");
    // Every service of both phases is there before the engines start.
    servicesReady = Services::isRegistered<UserService>() && Services::isRegistered<CommentService>() &&
                    Services::isRegistered<CollectionService>() && Services::isRegistered<DetailsService>();
    databaseOpen = co_await databaseIsOpen();
    // Runs on until the test lets it end: start-up must not wait for it.
    co_await gate;
    journal_.steps << QStringLiteral("download started");
  }
  platform::RouteResult gate;
  std::optional<bool> databaseOpen;
  bool servicesReady = false;

 private:
  Journal& journal_;
};

class RecordingImportCtrl final : public ImportCtrl {
 public:
  explicit RecordingImportCtrl(Journal& journal) : journal_(journal) {}
  QCoro::Task<> start() override {
    journal_.steps << QStringLiteral("import start");
    co_await gate;
    journal_.steps << QStringLiteral("import started");
  }
  platform::RouteResult gate;

 private:
  Journal& journal_;
};

class StartupRecordingPlayerManager final : public PlayerManager {
 public:
  explicit StartupRecordingPlayerManager(Journal& journal) : journal_(journal) {}
  QCoro::Task<> initAudio() override {
    journal_.steps << QStringLiteral("audio");
    co_await gate;
    journal_.steps << QStringLiteral("audio started");
  }
  platform::RouteResult gate;

 private:
  Journal& journal_;
};

class FailingWxSdkUtil final : public WxSdkUtil {
 public:
  explicit FailingWxSdkUtil(Journal& journal) : journal_(journal) {}
  QCoro::Task<platform::WeChatSdk*> initIfNeed() override {
    journal_.steps << QStringLiteral("wechat");
    throw std::runtime_error("WeChat is not installed");
    co_return nullptr;
  }

 private:
  Journal& journal_;
};

class StartupOrderTest : public ::testing::Test {
 protected:
  void TearDown() override { Services::reset(); }
  Journal journal;
};

TEST_F(StartupOrderTest, TheFirstPhaseSetsTheScreenAndBringsUpStorageFailoverAndThePdfClients) {
  platform::SystemUi::instance().setBars(platform::SystemBars::none);
  await(Global::init());

  EXPECT_EQ(platform::SystemUi::instance().preferredOrientations(),
            QList<platform::DeviceOrientation>{platform::DeviceOrientation::portraitUp});
  EXPECT_EQ(platform::SystemUi::instance().bars(), platform::SystemBars::topAndBottom);
  ASSERT_NE(DomainFailoverManager::find(), nullptr);
  EXPECT_FALSE(DomainFailoverManager::find()->api().isEmpty());
  ASSERT_TRUE(platform::PdfEngine::isInitialised());
  QObject owner;
  // Documents by address are fetched by the client that names itself to cloud drives.
  EXPECT_NE(qobject_cast<SmartUserAgentClient*>(platform::PdfEngine::httpClient(&owner)), nullptr);
}

TEST_F(StartupOrderTest, TheSecondPhaseOpensTheDatabaseThenStartsDownloadsWithoutWaitingAndWaitsForImports) {
  auto& downloads = static_cast<RecordingDownloadCtrl&>(
      Services::put<DownloadCtrl>(std::make_unique<RecordingDownloadCtrl>(journal)));
  auto& imports =
      static_cast<RecordingImportCtrl&>(Services::put<ImportCtrl>(std::make_unique<RecordingImportCtrl>(journal)));
  await(Global::init());

  std::optional<bool> answer;
  auto phase = [&]() -> QCoro::Task<> { answer = co_await GlobalSync::init(); };
  auto running = phase();
  ASSERT_TRUE(spinUntil([&] { return journal.steps.contains(QStringLiteral("import start")); }));
  EXPECT_EQ(journal.steps, QStringList({"download start", "import start"}));
  // The import engine's start holds the phase; the download engine's never ending does not.
  QCoreApplication::processEvents();
  EXPECT_FALSE(answer.has_value());

  imports.gate.complete({});
  ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(journal.steps.last(), QStringLiteral("import started"));
  ASSERT_TRUE(spinUntil([&] { return downloads.databaseOpen.has_value(); }));
  EXPECT_TRUE(*downloads.databaseOpen);
  EXPECT_TRUE(downloads.servicesReady);

  downloads.gate.complete({});
  EXPECT_TRUE(spinUntil([&] { return journal.steps.contains(QStringLiteral("download started")); }));
}

TEST_F(StartupOrderTest, AfterConsentAFailingWeChatRegistrationStopsNeitherTheAudioServiceNorTheCaller) {
  auto& audio = static_cast<StartupRecordingPlayerManager&>(
      Services::put<PlayerManager>(std::make_unique<StartupRecordingPlayerManager>(journal)));
  Services::put<WxSdkUtil>(std::make_unique<FailingWxSdkUtil>(journal));

  GlobalSync::agreeProtocolAfterInit();

  // Neither is waited for: the registration ran while the audio service was still starting.
  EXPECT_EQ(journal.steps, QStringList({"audio", "wechat"}));
  audio.gate.complete({});
  EXPECT_TRUE(spinUntil([&] { return journal.steps.contains(QStringLiteral("audio started")); }));
}

TEST_F(StartupOrderTest, WithoutTheLaterSubsystemsTheirDoNothingStandInsStartAtOnce) {
  await(Global::init());
  EXPECT_TRUE(await(GlobalSync::init()));
  GlobalSync::agreeProtocolAfterInit();
  EXPECT_TRUE(Services::isRegistered<DownloadCtrl>());
  EXPECT_TRUE(Services::isRegistered<ImportCtrl>());
  EXPECT_TRUE(Services::isRegistered<PlayerManager>());
  EXPECT_TRUE(Services::isRegistered<WxSdkUtil>());
}

}  // namespace
