/*
 * Checks when a failed request shows a tip and when it signs the user out. The choice of tip is a
 * plain function of the failure and the kinds its request listed, so a table covers it without any
 * services. The remaining tests register the services over a visible window and fire events
 * through ErrorPasser. Those events are handled later on the event loop, so tests let it run
 * before looking. The titles seen add up over a whole test, which makes the expected counts
 * running totals.
 */
#include "common/services/error_service.h"

#include <gtest/gtest.h>

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/tips.h"
#include "data/net/error_event.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "platform/snack_bar.h"
#include "support/async.h"
#include "support/tips.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using platform::Clock;
using testing_support::await;
using testing_support::spinUntil;

// The possible outcomes of the rule. tipOf() turns each into its texts, so a table row needs only
// a word.
enum class Shown { nothing, network, system, signIn };

std::optional<ErrorService::Tip> tipOf(Shown shown) {
  switch (shown) {
    case Shown::nothing:
      return std::nullopt;
    case Shown::network:
      return ErrorService::Tip{QStringLiteral("您的网络不太好"), QStringLiteral("请检查网络")};
    case Shown::system:
      return ErrorService::Tip{QStringLiteral("系统出问题"), QStringLiteral("我们会尽快修复的")};
    case Shown::signIn:
      return ErrorService::Tip{QStringLiteral("哎呦"), QStringLiteral("需要登陆后才能操作吆!")};
  }
  // Each enumerator has returned above. This return covers a value outside them, where control
  // would otherwise run off the end of the function.
  return std::nullopt;
}

// Only the kind and the list matter to these tests; the time and the path are fixed fillers.
ErrorEvent eventOf(const ErrorEntity& kind, QList<ErrorEntity> tipUseErrors) {
  return ErrorEvent{kind, RequestExtra{std::move(tipUseErrors), 1'700'000'000'000}, QStringLiteral("portal/x")};
}

TEST(ErrorServiceRules, TheListedKindsDecideTheTip) {
  const HttpError& httpAll = HttpError::all();
  const CommonError& commonAll = CommonError::all();
  struct Case {
    const ErrorEntity& kind;
    // The kinds this request wants tips for. An empty list asks for none, whatever the failure.
    QList<ErrorEntity> listed;
    Shown shown;
  };
  // Transport and business kinds do not match across families: a timeout listing only the
  // match-all business kind stays silent. Listing the very kind works for timeouts but not for
  // notFound, which needs the unknown or match-all transport kind.
  const Case cases[] = {
      // Network trouble: the match-all transport kind or that very kind.
      {HttpError::connectTimeout(), {}, Shown::nothing},
      {HttpError::connectTimeout(), {httpAll}, Shown::network},
      {HttpError::connectTimeout(), {HttpError::connectTimeout()}, Shown::network},
      {HttpError::connectTimeout(), {HttpError::receiveTimeout()}, Shown::nothing},
      {HttpError::connectTimeout(), {commonAll}, Shown::nothing},
      {HttpError::connectTimeout(), {HttpError::unknown()}, Shown::nothing},
      {HttpError::cancel(), {httpAll}, Shown::network},
      {HttpError::sendTimeout(), {httpAll}, Shown::network},
      {HttpError::receiveTimeout(), {HttpError::receiveTimeout()}, Shown::network},
      {HttpError::networkError(), {httpAll}, Shown::network},
      // Any other transport failure: only the match-all or the unknown kind asks for a tip.
      {HttpError::unknown(), {}, Shown::nothing},
      {HttpError::unknown(), {httpAll}, Shown::system},
      {HttpError::unknown(), {HttpError::unknown()}, Shown::system},
      {HttpError::notFound(), {HttpError::notFound()}, Shown::nothing},
      {HttpError::notFound(), {HttpError::unknown()}, Shown::system},
      {HttpError::badGateway(), {httpAll}, Shown::system},
      {HttpError::unauthorized(), {commonAll, CommonError::notLogin()}, Shown::nothing},
      {HttpError::unauthorized(), {httpAll}, Shown::system},
      // Business codes: the match-all business kind or that very kind.
      {CommonError::notLogin(), {}, Shown::nothing},
      {CommonError::notLogin(), {commonAll}, Shown::signIn},
      {CommonError::notLogin(), {CommonError::notLogin()}, Shown::signIn},
      {CommonError::notLogin(), {httpAll, HttpError::unauthorized()}, Shown::nothing},
      {CommonError::systemError(), {commonAll}, Shown::system},
      {CommonError::illegalArgument(), {httpAll, commonAll}, Shown::system},
      {CommonError::dateConvert(), {CommonError::systemError()}, Shown::nothing},
      {CommonError::mobileFormat(), {CommonError::mobileFormat()}, Shown::system},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorService::tipFor(eventOf(c.kind, c.listed)), tipOf(c.shown))
        << c.kind.toString().toStdString() << " listing " << RequestExtra{c.listed, {}}.toString().toStdString();
  }
}

// The service registered as start-up does, over a window with the root navigator.
class ErrorServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Storage comes first because the user service keeps its token and profile there.
    await(StorageService::init());
    platform::Services::put(std::make_unique<UserService>());
    platform::Services::put(std::make_unique<ErrorService>());
    window.resize(375, 812);
    // The window is the parent and deletes the navigator, so the fixture's pointer does not own
    // it.
    navigator = new platform::Navigator(&window);
    navigator->setGeometry(window.rect());
    platform::Navigator::setRoot(navigator);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Stays null if the window was never exposed, as the assertion above then leaves SetUp()
    // early; titlesShown() checks for that.
    tips = std::make_unique<testing_support::TipsSeen>(&window);
  }
  void TearDown() override {
    // Clears the global pointer while the navigator still exists, since the window is destroyed
    // only after TearDown().
    platform::Navigator::setRoot(nullptr);
    platform::Services::reset();
  }

  // Every tip shown, in order.
  QStringList titlesShown() const { return tips ? tips->titles() : QStringList(); }

  static void signIn() {
    // Both the token and the profile are stored, so that the sign-out test can check that both are
    // removed.
    await(UserService::setToken(QStringLiteral("sample-token-10001-1")));
    QvUser user;
    user.userId = QStringLiteral("10001");
    UserService::to().saveProfile(user);
  }

  // Lets the bus deliver what was fired.
  static void deliver() {
    QCoreApplication::processEvents();
    // The second pass runs work that was queued while the first one handled its events.
    QCoreApplication::processEvents();
  }

  QWidget window;
  platform::Navigator* navigator = nullptr;
  // Declared after the window it watches, and so destroyed before it.
  std::unique_ptr<testing_support::TipsSeen> tips;
};

TEST_F(ErrorServiceTest, TimeOutsWithinAMinuteShowOneTipAndTheNextMinuteAnother) {
  // Five events with the same title must give one tip.
  for (int i = 0; i < 5; ++i) ErrorPasser::on(eventOf(HttpError::connectTimeout(), {HttpError::all()}));
  deliver();
  EXPECT_EQ(titlesShown(), QStringList{QStringLiteral("您的网络不太好")});

  // Another title within the minute shows too, after the first.
  ErrorPasser::on(eventOf(HttpError::unknown(), {HttpError::unknown()}));
  deliver();
  EXPECT_EQ(titlesShown().size(), 2);

  // One millisecond past the minute. The next failure is of another kind but has the first title,
  // so the limit follows the title and its time.
  Clock::advance(60'001);
  ErrorPasser::on(eventOf(HttpError::receiveTimeout(), {HttpError::all()}));
  deliver();
  EXPECT_EQ(titlesShown().size(), 3);
}

TEST_F(ErrorServiceTest, ABusiness401SignsASignedInUserOutListedOrNot) {
  UserService& user = UserService::to();
  // The unlisted round comes first, while no title has been seen, so its empty list shows that
  // signing out does not depend on a tip.
  for (const bool listed : {false, true}) {
    signIn();
    ASSERT_TRUE(user.isLogin());
    QList<ErrorEntity> tips;
    if (listed) tips.append(CommonError::all());
    ErrorPasser::on(eventOf(CommonError::notLogin(), tips));
    // Signing out finishes some time after the event, so the test waits for it before looking at
    // the storage.
    EXPECT_TRUE(spinUntil([&] { return !user.isLogin(); })) << "listed " << listed;
    EXPECT_FALSE(UserService::hasToken());
    EXPECT_EQ(StorageService::to().getToken(), QString());
    EXPECT_FALSE(StorageService::to().containsKey(StorageKeys::kUserProfile));
    EXPECT_EQ(titlesShown(), listed ? QStringList{QStringLiteral("哎呦")} : QStringList{}) << "listed " << listed;
  }

  // Signed out already: nothing happens to the account.
  QSignalSpy changes(&user.rxIsLogin(), &platform::ObservableBase::changed);
  ErrorPasser::on(eventOf(CommonError::notLogin(), {}));
  deliver();
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ErrorServiceTest, OtherFailuresLeaveTheUserSignedIn) {
  signIn();
  ErrorPasser::on(eventOf(CommonError::systemError(), {CommonError::all()}));
  // This is the transport 401. Only the business code notLogin signs the user out.
  ErrorPasser::on(eventOf(HttpError::unauthorized(), {HttpError::all()}));
  deliver();
  // Both failures give the system title within the same minute, so the second is held back.
  EXPECT_EQ(titlesShown().size(), 1) << "one title, throttled";
  EXPECT_TRUE(UserService::to().isLogin());
  EXPECT_TRUE(UserService::hasToken());
}

TEST_F(ErrorServiceTest, AClosedServiceHearsNothingMore) {
  // Removing the service must end its subscription, as the event below is still fired with nobody
  // to handle it.
  platform::Services::remove<ErrorService>();
  ErrorPasser::on(eventOf(HttpError::connectTimeout(), {HttpError::all()}));
  deliver();
  EXPECT_TRUE(titlesShown().isEmpty());
}

}  // namespace
