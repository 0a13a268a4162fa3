/*
 * Tests the update check from the bare rules up to a full run against the sample service. offerOf
 * turns an answer, the installed version and the skipped version into an offer or nothing; run()
 * requests that answer and shows the dialog under OverlayKey::clean. In the dialog, skipping
 * stores the version that later checks leave out, and upgrading hands the address to a fake
 * browser. The window fixtures need storage set up first, and the full check also needs the
 * configuration service before its window.
 */
#include "common/utils/tools/app_update_util.h"

#include <gtest/gtest.h>

#include "canned.h"
#include "catalogue.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/utils/net/net_fixture.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/widgets/update_app_pop_widget.h"
#include "data/entities/check_update_response.h"
#include "data/entities/wire/json_writer.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "platform/snack_bar.h"
#include "support/async.h"
#include "support/fake_connectivity.h"
#include "support/fake_url_opener.h"
#include "support/page_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using testing_support::await;
using testing_support::ScopedFakeUrlOpener;
using testing_support::spinUntil;

TEST(AppUpdateRules, VersionsCompareAsTextsAndASkippedVersionIsNotOfferedAgain) {
  struct Case {
    const char* offered;
    const char* installed;
    const char* skipped;
    bool offers;
  };
  // Characters are compared from the left: "1.10.0" against "1.9.0" is decided by '1' below '9',
  // so it counts as older. When one text begins with the other, the longer is the newer, which is
  // also why "1.0.0-beta" is offered over "1.0.0".
  const Case cases[] = {
      {"1.0.4", "1.0.3", "", true},      {"1.0.4", "1.0.3", "1.0.4", false},  // skipped
      {"1.0.5", "1.0.3", "1.0.4", true},                                      // a newer one than the skipped
      {"1.0.3", "1.0.3", "", false},                                          // the same
      {"1.0.2", "1.0.3", "", false},     {"1.10.0", "1.9.0", "", false},      // text, not numbers
      {"1.9.0", "1.10.0", "", true},     {"1.0.3.1", "1.0.3", "", true},      // longer, beginning with the shorter
      {"1.0", "1.0.3", "", false},       {"1.0.0", "-", "", true},  // no installed version: "-" is below digits
      {"1.0.0-beta", "1.0.0", "", true},
  };
  for (const Case& c : cases) {
    CheckUpdateResponse answer;
    answer.updateVersion = QString::fromLatin1(c.offered);
    // Title and address are filled in for every row, so the versions alone decide the outcome.
    answer.updateTitle = QStringLiteral("修复了一些问题");
    answer.updateUrl = QStringLiteral("https://example.com/app");
    EXPECT_EQ(
        AppUpdateUtil::offerOf(answer, QString::fromLatin1(c.installed), QString::fromLatin1(c.skipped)).has_value(),
        c.offers)
        << c.offered << " over " << c.installed << " skipping " << c.skipped;
  }
}

TEST(AppUpdateRules, AnOfferNeedsATitleAndAnAddressAndIsForcedOnlyByOne) {
  CheckUpdateResponse answer;
  answer.updateVersion = QStringLiteral("2.0.0");
  answer.updateTitle = QStringLiteral("新版本");
  answer.updateUrl = QStringLiteral("https://example.com/app");
  // Only the exact text "1" forces. A missing value, "0" and even "true" leave the offer optional.
  const std::pair<std::optional<QString>, bool> forcing[] = {{std::nullopt, false},
                                                             {QStringLiteral("0"), false},
                                                             {QStringLiteral("1"), true},
                                                             {QStringLiteral("true"), false}};
  for (const auto& [isForce, forced] : forcing) {
    answer.isForce = isForce;
    EXPECT_EQ(AppUpdateUtil::offerOf(answer, QStringLiteral("1.0.0"), QString()),
              (UpdateOffer{QStringLiteral("2.0.0"), QStringLiteral("新版本"), QStringLiteral("https://example.com/app"),
                           forced}));
  }
  CheckUpdateResponse untitled = answer;
  untitled.updateTitle.reset();
  EXPECT_FALSE(AppUpdateUtil::offerOf(untitled, QStringLiteral("1.0.0"), QString()));
  CheckUpdateResponse nowhere = answer;
  nowhere.updateUrl.reset();
  EXPECT_FALSE(AppUpdateUtil::offerOf(nowhere, QStringLiteral("1.0.0"), QString()));
  // Nothing is set here, so the rule has to cope with an answer that lacks the version too.
  CheckUpdateResponse silent;
  EXPECT_FALSE(AppUpdateUtil::offerOf(silent, QStringLiteral("1.0.0"), QString()));
}

// A window under the root navigator, for the tips and the dialog, with a page
// beneath that counts the clicks reaching it.
class RootWindow : public testing_support::PageWindow {
 public:
  RootWindow() {
    platform::Navigator::setRoot(navigator);
    window.show();
  }
  // The order matters: the overlay is taken down while the navigator is still the root, and
  // widgets waiting for deleteLater are deleted at once because no event loop runs here. The
  // inherited window and navigator are destroyed only after this body, so the root pointer is
  // cleared before it could dangle.
  ~RootWindow() {
    OverlayManager::removeOverlay(OverlayKey::clean);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Navigator::setRoot(nullptr);
  }

  // Sends the click to the native window at the button's position instead of to the button itself,
  // so a widget lying on top receives it, as with a real pointer. The button must be a descendant
  // of the window for mapTo to work.
  void click(QAbstractButton* button) {
    const QPoint at = button->mapTo(&window, button->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // Null when no dialog is in the window. A dialog already removed from the overlays may still be
  // found until its deferred deletion has run, so callers wait for null with spinUntil.
  UpdateAppPopWidget* dialog() const { return window.findChild<UpdateAppPopWidget*>(); }
};

class UpdateInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    await(StorageService::init());
    root.emplace();
    // Clicks go through the native window, so the tests start only once it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root->window));
  }
  void TearDown() override { root.reset(); }

  // Optional, so that the window is built after storage is ready and destroyed in TearDown, not
  // with the fixture object.
  std::optional<RootWindow> root;
};

TEST_F(UpdateInWindow, EachChannelUpdatesItsOwnWay) {
  ScopedFakeUrlOpener opener;
  struct Case {
    const char* channel;
    const char* url;
    bool ok;
    const char* tip;     // "" for none
    const char* opened;  // "" for none
  };
  const Case cases[] = {
      {"ios", "https://example.com/app", true, "请到 app store 升级", ""},
      {"google play", "https://example.com/app", true, "请到 google play 升级", ""},
      {"web", "https://example.com/app", true, "", "https://example.com/app"},
      {"web", "HTTP://example.com/app.exe", true, "", "http://example.com/app.exe"},
      {"other", "https://example.com/app", true, "", ""},
      // Only web addresses leave for the browser.
      {"web", "file:///etc/passwd", false, "", ""},
      {"web", "javascript:alert(1)", false, "", ""},
      {"web", "ms-settings:privacy", false, "", ""},
      {"web", "https://", false, "", ""},
      {"web", "", false, "", ""},
  };
  for (const Case& c : cases) {
    // The opener is shared by all rows, so its record is emptied before each one.
    opener->opened.clear();
    EXPECT_EQ(Update::update(QString::fromLatin1(c.url), QString::fromLatin1(c.channel)), c.ok) << c.channel << c.url;
    QList<QUrl> expected;
    if (*c.opened) expected.append(QUrl(QString::fromLatin1(c.opened)));
    EXPECT_EQ(opener->opened, expected) << c.channel << " " << c.url;
    platform::SnackBar* bar = platform::SnackBar::current(&root->window);
    if (*c.tip) {
      ASSERT_NE(bar, nullptr) << c.channel;
      EXPECT_EQ(bar->options().title, QStringLiteral("提示"));
      EXPECT_EQ(bar->options().message, QString::fromUtf8(c.tip));
      // The bar would otherwise still be current in the next rows, and the "web" rows expect none.
      delete bar;
    } else {
      EXPECT_EQ(bar, nullptr) << c.channel << " " << c.url;
    }
  }

  opener->accept = false;
  EXPECT_FALSE(Update::update(QStringLiteral("https://example.com/app"), QStringLiteral("web")))
      << "the system would not open it";
}

TEST_F(UpdateInWindow, TheDialogOffersSkippingAndUpgradingAndBlocksThePage) {
  ScopedFakeUrlOpener opener;
  OverlayManager::injectOverlay(new UpdateAppPopWidget(QStringLiteral("修复了一些问题"), QStringLiteral("1.0.4"),
                                                       QStringLiteral("https://example.com/app"), false),
                                OverlayKey::clean);
  // Lets the injected overlay be laid out before its size and position are measured.
  QCoreApplication::processEvents();
  UpdateAppPopWidget* shown = root->dialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->card()->size(), QSize(300, 300));
  const QPoint cardCentre = shown->card()->mapTo(&root->window, shown->card()->rect().center());
  // Leaves room for rounding, since rect().center() works in whole pixels.
  EXPECT_LE((cardCentre - root->window.rect().center()).manhattanLength(), 2);
  QStringList texts;
  for (QLabel* label : shown->card()->findChildren<QLabel*>()) texts.append(label->text());
  EXPECT_EQ(texts, (QStringList{QStringLiteral("发现新版本"), QStringLiteral("修复了一些问题")}));
  ASSERT_NE(shown->skipButton(), nullptr);
  EXPECT_EQ(shown->skipButton()->text(), QStringLiteral("跳过"));
  EXPECT_EQ(shown->upgradeButton()->text(), QStringLiteral("升级"));

  // Aims at the dim area near the window's corner, away from the centred card. The page's count
  // must stay 0.
  QTest::mouseClick(root->window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(root->pageClicks, 0) << "the dim layer takes the pointer";

  // Upgrading comes before skipping because it leaves the dialog open. Skipping removes it, and
  // the shown pointer must not be used after that.
  root->click(shown->upgradeButton());
  EXPECT_EQ(opener->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/app"))});
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::clean)) << "upgrading leaves the dialog up";

  root->click(shown->skipButton());
  EXPECT_EQ(StorageService::to().getString(StorageKeys::kUpgradeSkipVersion), QStringLiteral("1.0.4"));
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::clean));
  // The overlay entry is gone at once, but the widget itself is deleted later, so this has to
  // wait.
  EXPECT_TRUE(spinUntil([&] { return root->dialog() == nullptr; }));
  // The same page now counts a click, which shows that the earlier 0 came from the dialog and not
  // from a page that never counts.
  root->click(root->page);
  EXPECT_EQ(root->pageClicks, 1);
}

// Looks for each way out: the skip button does not exist, the upgrade button is the only button of
// any kind in the dialog, and Escape leaves the overlay shown.
TEST_F(UpdateInWindow, AForcedUpdateHasNoWayToBeClosed) {
  OverlayManager::injectOverlay(new UpdateAppPopWidget(QStringLiteral("必须升级"), QStringLiteral("2.0.0"),
                                                       QStringLiteral("https://example.com/app"), true),
                                OverlayKey::clean);
  QCoreApplication::processEvents();
  ASSERT_NE(root->dialog(), nullptr);
  EXPECT_EQ(root->dialog()->skipButton(), nullptr);
  QStringList buttons;
  for (QAbstractButton* button : root->dialog()->findChildren<QAbstractButton*>()) buttons.append(button->text());
  EXPECT_EQ(buttons, QStringList{QStringLiteral("升级")});
  QTest::keyClick(&root->window, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::clean));
}

// The whole check against the sample service, as start-up runs it.
class UpdateCheck : public net_testing::NetTest {
 protected:
  // Each step builds on the ones before: getDevicesInfo is called through ConfigService::to(), so
  // the service must be registered first, and the window comes last, once the services a check
  // uses are in place.
  void SetUp() override {
    NetTest::SetUp();
    startManager();
    await(StorageService::init());
    await(platform::Services::putAsync(ConfigService::create()));
    await(ConfigService::to().getDevicesInfo());
    root.emplace();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root->window));
  }
  // Undoes SetUp in reverse: the window with its dialog goes first, then the services, then the
  // network fixture.
  void TearDown() override {
    root.reset();
    platform::Services::reset();
    NetTest::TearDown();
  }

  // Tests derive the offered versions from this value, so they need no change when the version is
  // raised. Appending ".1" gives a longer text with the same beginning, which compares as newer
  // whatever the version is.
  static QString installed() { return ConfigService::to().version(); }
  // Changes what the sample service's catalogue answers from now on. The default "0" makes an
  // offer that can be skipped.
  void offer(const QString& version, const char* isForce = "0") {
    service.catalogue().with([&](sample::CatalogueData& d) {
      d.update.version = version.toStdString();
      d.update.isForce = isForce;
    });
  }
  static std::string deviceHeader() { return wire::dump(ConfigService::to().device().toJson()); }
  static std::optional<QString> deviceNumber() { return ConfigService::to().device().deviceNumber; }
  // The service numbers a device "DN" + a hash of its id.
  static bool holdsServedDeviceNumber() { return deviceNumber() && deviceNumber()->startsWith(QStringLiteral("DN")); }

  // Made before the configuration service and gone after it: the service watches it.
  testing_support::ScopedFakeMachine machine;
  std::optional<RootWindow> root;
};

TEST_F(UpdateCheck, ANewerVersionIsOfferedWithTheDeviceHeaderUntilItIsSkipped) {
  offer(installed() + QStringLiteral(".1"));
  // Taken before run(), because the check stores the served device number in the device and the
  // same dump could differ afterwards.
  const std::string header = deviceHeader();
  await(AppUpdateUtil::instance().run());

  const auto logged = service.requestsTo("/portal/checkUpdate");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged.front().method, "POST");
  EXPECT_EQ(logged.front().header("device"), header);
  EXPECT_TRUE(holdsServedDeviceNumber());
  UpdateAppPopWidget* shown = root->dialog();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->skipButton(), nullptr);
  QStringList texts;
  for (QLabel* label : shown->card()->findChildren<QLabel*>()) texts.append(label->text());
  EXPECT_EQ(texts, (QStringList{QStringLiteral("发现新版本"), QStringLiteral("修复了已知问题，阅读更流畅。")}));

  root->click(shown->skipButton());
  EXPECT_TRUE(spinUntil([&] { return root->dialog() == nullptr; }));
  EXPECT_EQ(StorageService::to().getString(StorageKeys::kUpgradeSkipVersion), installed() + QStringLiteral(".1"));
  await(AppUpdateUtil::instance().run());
  QCoreApplication::processEvents();
  EXPECT_EQ(root->dialog(), nullptr) << "a skipped version is not offered again";

  // ".2" sorts above the skipped ".1", so the stored skip no longer holds the offer back.
  offer(installed() + QStringLiteral(".2"));
  await(AppUpdateUtil::instance().run());
  EXPECT_NE(root->dialog(), nullptr) << "a newer one is";
}

TEST_F(UpdateCheck, AForcedOfferHasOnlyTheUpgradeButton) {
  ScopedFakeUrlOpener opener;
  offer(installed() + QStringLiteral(".1"), "1");
  await(AppUpdateUtil::instance().run());
  ASSERT_NE(root->dialog(), nullptr);
  EXPECT_EQ(root->dialog()->skipButton(), nullptr);
  root->click(root->dialog()->upgradeButton());
  // The address is the one the sample service put in its answer, so this follows it from the
  // response through the dialog to the browser.
  EXPECT_EQ(opener->opened, QList<QUrl>{QUrl(net_testing::q(service.root("web") + "download/latest.html"))});
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::clean));
}

// The device number is kept even when nothing is offered, provided the answer carries a version:
// "d7" and "d8" are stored although title or address is missing, while "d9" comes without a
// version and is dropped.
TEST_F(UpdateCheck, AnswersThatOfferNothingShowNothingYetKeepTheDeviceNumber) {
  const QString newer = installed() + QStringLiteral(".1");
  struct Case {
    const char* what;
    std::optional<sample::CannedAnswer> answer;  // none: the catalogue's, offering `version`
    QString version;
    std::optional<QString> deviceNumber;  // kept in the device header afterwards
  };
  // "served" is a marker, not a number: it stands for whatever number the catalogue's own answer
  // gives. Rows with a canned answer leave the version empty because it is not read for them.
  // "0.9.9" relies on the installed version sorting above it as text.
  const Case cases[] = {
      {"the installed version", std::nullopt, installed(), QStringLiteral("served")},
      {"an older version", std::nullopt, QStringLiteral("0.9.9"), QStringLiteral("served")},
      {"no title",
       sample::canned::envelope(200, R"({"updateVersion":")" + newer.toStdString() +
                                         R"(","updateUrl":"https://example.com/app","deviceNumber":"d7"})"),
       {},
       QStringLiteral("d7")},
      {"no address",
       sample::canned::envelope(
           200, R"({"updateVersion":")" + newer.toStdString() + R"(","updateTitle":"新版本","deviceNumber":"d8"})"),
       {},
       QStringLiteral("d8")},
      {"no version", sample::canned::envelope(200, R"({"deviceNumber":"d9"})"), {}, std::nullopt},
      {"no data", sample::canned::noData(), {}, std::nullopt},
      {"a business failure", sample::canned::code(500), {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each row starts without a number, so one kept from the row before cannot pass for its own.
    ConfigService::to().device().deviceNumber.reset();
    // A canned answer left from an earlier row must not stand in for the catalogue's.
    service.clearAnswers();
    service.clearLog();
    if (c.answer)
      service.setAnswer("/portal/checkUpdate", *c.answer);
    else
      offer(c.version);
    await(AppUpdateUtil::instance().run());
    QCoreApplication::processEvents();
    EXPECT_EQ(root->dialog(), nullptr) << c.what;
    EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::clean)) << c.what;
    if (c.deviceNumber == QStringLiteral("served")) {
      EXPECT_TRUE(holdsServedDeviceNumber()) << c.what;
    } else {
      EXPECT_EQ(deviceNumber(), c.deviceNumber) << c.what;
    }
  }
}

TEST_F(UpdateCheck, AFailedRequestEndsTheCheckWithoutATip) {
  // The fault is set on all three listeners, so the check cannot succeed by turning to another of
  // these addresses.
  for (const char* listener : {"api0", "api1", "api2"})
    service.setFault(listener, "/portal/checkUpdate", {sample::FaultKind::Status, 503});
  await(AppUpdateUtil::instance().run());
  deliverEvents();
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_FALSE(deviceNumber().has_value());
  // back() on an empty list is undefined, so the test stops here if no event arrived.
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().extra.tipUseErrors.isEmpty()) << "the check asks for no tip";
  EXPECT_EQ(platform::SnackBar::current(&root->window), nullptr);
}

}  // namespace
