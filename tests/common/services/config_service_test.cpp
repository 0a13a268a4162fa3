/*
 * Runs the configuration service against a fake machine and checks connectivity, the device
 * header, the first-launch flag and the auto-purchase preference. The service reads its stored
 * preferences while it is being created, so anything a launch should find must be stored before
 * start(). The first connectivity answer arrives through queued work, which is why tests settle
 * before reading it, while later changes are seen at once. A later launch is imitated by dropping
 * the services and the storage object and building both again over the same file.
 */
#include "common/services/config_service.h"

#include "build_settings.h"
#include "common/services/storage_service.h"
#include "common/utils/tools/permission_utils.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/fake_connectivity.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <ostream>

#include <string>

using platform::ConnectivityResult;
using platform::ConnectivityResults;
using platform::Services;
using testing_support::await;

// Readable headers in failure messages.
void PrintTo(const HeadDeviceInfo& info, std::ostream* os) { *os << info.toJson().dump(); }

namespace {

const QString kFirstOpen = QString::fromLatin1(StorageKeys::kDeviceFirstOpen);
const QString kAutoPay = QString::fromLatin1(StorageKeys::kAutoPayChapter);

class ConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::setScale(1000);  // preference writes land after a virtual second
    await(StorageService::init());
  }
  void TearDown() override {
    Services::reset();
    // The accessor's object lives on the heap and is deleted through its address. Services go
    // first, in the reverse of the order they were built, and StorageService::to() must not be
    // used again until init() has run.
    delete &StorageService::to();
  }

  // Registration completes only when create() does. An exception thrown while creating passes
  // through await to the caller and leaves nothing registered.
  ConfigService& start() { return *await(Services::putAsync(ConfigService::create())); }

  // A new run: the preferences are read again from the file, the service is made again.
  ConfigService& restart() {
    // References returned by an earlier start() or restart() refer to the dropped service, so
    // callers must go on with the reference returned here.
    Services::reset();
    delete &StorageService::to();
    await(StorageService::init());
    return start();
  }

  // Awaiting the start of a task that never suspends delivers nothing; let queued work run.
  static void settle() { QCoreApplication::processEvents(); }

  // As a member it exists before SetUp() and outlives TearDown(), so the service meets the fake
  // platform for its whole life.
  testing_support::ScopedFakeMachine machine;
};

struct EnvCase {
  std::string name;
  std::optional<ConnectivityResults> reported;  // none: the platform never answered
  QString env;
  // 0 means online and 1 offline; an unknown state counts as online.
  int networkStatus;
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

class ConnectivityTable : public ConfigServiceTest, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(ConnectivityTable, EnvAndNetworkStatusFollowTheReportedList) {
  const EnvCase& c = GetParam();
  // Set before start(), because the service sends its connectivity check while starting.
  machine.connectivity().answer = c.reported;
  ConfigService& config = start();
  settle();
  EXPECT_EQ(config.connectivity().env(), c.env);
  EXPECT_EQ(PermissionUtils::networkStatus(), c.networkStatus);
}

using R = ConnectivityResult;
// The kind is chosen by rank, not by list position: {bluetooth, vpn} gives "vpn" although vpn
// comes second. Only an explicit none yields status 1; an empty list or no answer keeps "unknown"
// and 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, ConnectivityTable,
    ::testing::Values(EnvCase{"wiredAndWireless", ConnectivityResults{R::wifi, R::ethernet}, "wifi", 0},
                      EnvCase{"mobileBeforeWifi", ConnectivityResults{R::mobile, R::wifi}, "mobile", 0},
                      EnvCase{"ethernet", ConnectivityResults{R::ethernet}, "ethernet", 0},
                      EnvCase{"vpnBeforeBluetooth", ConnectivityResults{R::bluetooth, R::vpn}, "vpn", 0},
                      EnvCase{"bluetooth", ConnectivityResults{R::bluetooth}, "bluetooth", 0},
                      EnvCase{"other", ConnectivityResults{R::other}, "other", 0},
                      EnvCase{"noneIsOffline", ConnectivityResults{R::none}, "other", 1},
                      EnvCase{"emptyList", ConnectivityResults{}, "unknown", 0},
                      EnvCase{"platformError", std::nullopt, "unknown", 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConfigServiceTest, BeforeTheFirstAnswerTheStateIsUnknownAndOnline) {
  // Holding the answer keeps the check pending, so the state before any answer can be read.
  machine.connectivity().hold = true;
  ConfigService& config = start();
  settle();
  EXPECT_EQ(config.connectivity().env(), "unknown");
  EXPECT_EQ(PermissionUtils::networkStatus(), 0);

  machine.connectivity().answer = ConnectivityResults{R::none};
  machine.connectivity().release();
  settle();
  EXPECT_EQ(config.connectivity().env(), "other");
  EXPECT_EQ(PermissionUtils::networkStatus(), 1);
}

TEST_F(ConfigServiceTest, NoServiceCountsAsOnline) {
  EXPECT_EQ(PermissionUtils::networkStatus(), 0);
  start();
  machine.connectivity().change({R::none});
  EXPECT_EQ(PermissionUtils::networkStatus(), 1);
  // The status was 1 just before, so the 0 that follows shows the offline mark goes away with the
  // service.
  Services::reset();
  EXPECT_EQ(PermissionUtils::networkStatus(), 0);
}

TEST_F(ConfigServiceTest, ChangesAreFollowedUntilClosedAndTheHeaderKeepsItsMoment) {
  await(StorageService::to().setBool(kFirstOpen, false));  // a later launch: the header is filled at init
  ConfigService& config = start();
  settle();
  ASSERT_EQ(config.device().network, "wifi");

  machine.connectivity().change({R::none});
  EXPECT_EQ(PermissionUtils::networkStatus(), 1);
  machine.connectivity().change({R::mobile});
  EXPECT_EQ(config.connectivity().env(), "mobile");
  EXPECT_EQ(PermissionUtils::networkStatus(), 0);
  EXPECT_EQ(config.device().network, "wifi");  // the text of the moment the header was filled

  // The service stays registered after closing, so its last value, "mobile", can still be read
  // although it no longer follows changes.
  config.onClose();
  machine.connectivity().change({R::none});
  EXPECT_EQ(config.connectivity().env(), "mobile");
}

TEST_F(ConfigServiceTest, ACheckAnsweredAfterAChangeDoesNotUndoIt) {
  machine.connectivity().hold = true;
  ConfigService& config = start();
  // The change overtakes the pending check. If the late answer were applied, env would end as
  // "other" and the status as 1.
  machine.connectivity().change({R::ethernet});
  machine.connectivity().answer = ConnectivityResults{R::none};  // what the slow check saw before the change
  machine.connectivity().release();
  settle();
  EXPECT_EQ(config.connectivity().env(), "ethernet");
  EXPECT_EQ(PermissionUtils::networkStatus(), 0);
}

TEST_F(ConfigServiceTest, FirstLaunchLeavesTheHeaderEmptyUntilConsentThenLaterLaunchesFillItAtInit) {
  ConfigService& first = start();
  EXPECT_TRUE(first.isFirstOpen());
  EXPECT_EQ(machine.device().calls, 0);
  EXPECT_EQ(first.device(), HeadDeviceInfo{});
  EXPECT_EQ(first.version(), QString::fromUtf8(build_settings::kAppVersion.data()));

  // Consent: the header is filled and the launch remembered.
  await(first.getDevicesInfo());
  await(first.saveAlreadyOpen());
  EXPECT_FALSE(first.isFirstOpen());
  EXPECT_EQ(first.device().mobileId, "machine-0001");

  // Changed before the restart, so finding machine-0002 proves the header is described afresh and
  // not restored from the first launch.
  machine.device().description = {QStringLiteral("Windows 11 Home"), QStringLiteral("machine-0002"), 0};
  ConfigService& later = restart();
  EXPECT_FALSE(later.isFirstOpen());
  // One call came from getDevicesInfo() at consent and one from the second launch's init; the
  // first start made none.
  EXPECT_EQ(machine.device().calls, 2);
  HeadDeviceInfo expected;
  expected.model = "Windows 11 Home";
  expected.platform = "0";
  expected.os = "0";
  expected.mobileId = "machine-0002";
  expected.brand = "windows";
  expected.network = "wifi";
  expected.channelId = "web";
  expected.version = later.version();
  EXPECT_EQ(later.device(), expected);
  // The expected version was copied from the service itself, so the comparison above would also
  // hold for an empty one.
  EXPECT_FALSE(later.version().isEmpty());
}

TEST_F(ConfigServiceTest, AFailingDeviceDescriptionEscapesInitOnLaterLaunchesOnly) {
  machine.device().fail = true;
  EXPECT_NO_THROW(start());  // the first launch does not ask

  await(StorageService::to().setBool(kFirstOpen, false));
  // Only the services are dropped; the storage object stays, and with it the flag just set.
  Services::reset();
  EXPECT_THROW(start(), platform::DeviceInfoError);
  EXPECT_FALSE(Services::isRegistered<ConfigService>());
}

TEST_F(ConfigServiceTest, AutoPurchasesIsReadAtInitAndStoredWhenSet) {
  ConfigService& config = start();
  EXPECT_FALSE(config.autoPurchases());

  config.setAutoPurchases(true);
  EXPECT_TRUE(config.autoPurchases());  // at once, before the file write
  // The restart follows the set without a wait, so the value has to survive the deletion of the
  // storage object too.
  EXPECT_TRUE(restart().autoPurchases());

  restart().setAutoPurchases(false);
  EXPECT_FALSE(StorageService::to().getBool(kAutoPay));
  EXPECT_FALSE(restart().autoPurchases());
}

}  // namespace
