/*
 * Follows UserService through sign-in, restart, profile refresh and sign-out, and checks what it
 * stores, sends and tells others. A stored profile is what makes a user signed in, while the token
 * is kept separately and decides whether a refresh is sent. The device header and the loaded shelf
 * follow the same state. Since restart() rebuilds the services, tests fetch them again afterwards.
 * Delays are measured on the scaled clock, from a moment taken before the restart.
 */
#include "common/services/user_service.h"

#include "common/services/config_service.h"

#include "account_fixture.h"
#include "canned.h"
#include "data/entities/wire/json_reader.h"
#include "platform/clock.h"

#include <QSignalSpy>

namespace {

using account_testing::AccountTest;
using platform::Clock;
using testing_support::await;
using testing_support::spinUntil;

class UserServiceTest : public AccountTest {
 protected:
  // Returns the stored text itself, not the decoded profile, so a test can see what would be
  // written to the file.
  static QString storedProfile() { return StorageService::to().getString(QLatin1String(StorageKeys::kUserProfile)); }
  // Meant for well-formed test data: both the parsed JSON and the decoded user are taken without a
  // check.
  static QvUser decoded(const char* json) { return QvUser::fromJson(*wire::parse(json)).value(); }

  // Counts since the last clearLog(), so tests clear the log after signing in.
  std::size_t refreshesSent() const { return service.requestsTo("/portal/getUserInfo").size(); }
  // Spins until `virtualMs` have passed since `start` on the clock.
  static void waitUntil(qint64 start, qint64 virtualMs) {
    // An assertion that fails here ends this helper but not the calling test.
    ASSERT_TRUE(spinUntil([&] { return Clock::monotonicMs() - start >= virtualMs; }));
  }
};

// What a page following the signed-in flag has seen, with the profile it read then.
struct LoginFollower {
  // Binding reports the current value straight away, so seen starts with the state at that moment.
  // The profile is read inside the callback, which shows whether it had already been changed when
  // the flag was announced.
  explicit LoginFollower(UserService& user) {
    user.rxIsLogin().bind(&context, [this, &user](bool signedIn) {
      seen.append(signedIn);
      userIds.append(user.profile().userId.value_or(QString()));
    });
  }
  QObject context;
  QList<bool> seen;
  QStringList userIds;
};

TEST_F(UserServiceTest, AStoredProfileSignsInAtStartAndAMemberIsVipBeforeAnyRefresh) {
  // Grade 2 is what makes ifVip() true here; a later test shows that grade 1 does not.
  UserService::to().saveProfile(decoded(R"({"userId":"10001","nickname":"书友","grade":"2"})"));
  await(UserService::setToken(QStringLiteral("kept-token")));
  restart();
  UserService& user = UserService::to();
  EXPECT_TRUE(user.isLogin());
  EXPECT_TRUE(user.ifVip());
  EXPECT_EQ(user.userId(), QStringLiteral("10001"));
  EXPECT_EQ(user.profile().nickname, QStringLiteral("书友"));
  EXPECT_EQ(UserService::token(), QStringLiteral("kept-token"));
}

TEST_F(UserServiceTest, ATokenWithoutAProfileLeavesTheUserSignedOutButIsStillSent) {
  await(UserService::setToken(QStringLiteral("orphan-token")));
  restart();
  // The signed-in flag goes by the profile, so the token alone does not set it.
  EXPECT_FALSE(UserService::to().isLogin());
  EXPECT_TRUE(UserService::hasToken());
  EXPECT_EQ(UserService::token(), QStringLiteral("orphan-token"));
}

TEST_F(UserServiceTest, ADamagedStoredProfileStartsSignedOut) {
  // The texts are broken JSON, JSON that is not an object, and an object whose user id is a number
  // where text is expected. Each must give an empty profile and must not stop the start.
  for (const char* damaged : {"{not json", "[1,2]", R"({"userId":10001})"}) {
    await(StorageService::to().setString(QLatin1String(StorageKeys::kUserProfile), QString::fromUtf8(damaged)));
    restart();
    EXPECT_FALSE(UserService::to().isLogin()) << damaged;
    EXPECT_EQ(UserService::to().profile(), QvUser{}) << damaged;
  }
}

TEST_F(UserServiceTest, TheStoredProfileNeverHoldsThePassword) {
  UserService::to().saveProfile(decoded(R"({"userId":"10001","pwd":"secret-password","mobile":"13800000000"})"));
  StorageService::to().flush();
  EXPECT_FALSE(storedProfile().contains(QLatin1String("pwd")));
  EXPECT_FALSE(storedProfile().contains(QLatin1String("secret-password")));
  // The phone number is still there, so the password was left out on its own and the checks above
  // did not just look at an empty text.
  EXPECT_TRUE(storedProfile().contains(QLatin1String("13800000000")));
}

TEST_F(UserServiceTest, SavingAndSigningOutTellTheWatchersOnce) {
  UserService& user = UserService::to();
  LoginFollower login(user);
  QSignalSpy profile(&user, &UserService::profileChanged);
  user.saveProfile(QvUser{.userId = QStringLiteral("10001"), .grade = QStringLiteral("2")});
  // Changes the grade of a user who is already signed in. The profile signal fires again but the
  // flag does not, which is why both counts below are 3: the flag's first entry comes from
  // binding.
  user.saveProfile(QvUser{.userId = QStringLiteral("10001"), .grade = QStringLiteral("1")});
  EXPECT_FALSE(user.ifVip());
  await(user.onLogout());
  EXPECT_EQ(login.seen, (QList<bool>{false, true, false}));
  // Each follower reads the profile that came with the change.
  EXPECT_EQ(login.userIds, (QStringList{"", "10001", ""}));
  ASSERT_EQ(profile.count(), 3);
  // Takes the argument of the third signal, the one from signing out, which must carry an empty
  // profile.
  EXPECT_EQ(profile.at(2).at(0).value<QvUser>(), QvUser{});
}

TEST_F(UserServiceTest, AFollowerOfTheSignedInFlagSeesTheRestoredUserAndLaterSignOutAndSignIn) {
  signIn();
  restart();
  UserService& user = UserService::to();
  // Bound after the restart, so its first entry is the user restored from the store.
  LoginFollower login(user);
  await(user.onLogout());
  signIn();
  EXPECT_EQ(login.seen, (QList<bool>{true, false, true}));
  EXPECT_EQ(login.userIds, (QStringList{"10001", "", "10001"}));
  EXPECT_EQ(ConfigService::to().device().userId, QStringLiteral("10001"));
}

TEST_F(UserServiceTest, StartRefreshesTheProfileOnceAfterThreeSecondsOnlyWithAToken) {
  // The pass with a token comes first and leaves the user signed in; the second pass signs out
  // before it restarts.
  for (const bool withToken : {true, false}) {
    if (withToken) {
      signIn();
      // The service's profile differs from the stored one, so the refresh shows.
      UserService::to().saveProfile(QvUser{.userId = QStringLiteral("10001"), .nickname = QStringLiteral("旧名")});
    } else {
      await(UserService::to().onLogout());
    }
    service.clearLog();
    // Twenty times as fast, a delay of 3000 ms takes about 150 ms of real time.
    Clock::setScale(20);
    // Taken before the restart, so the time measured can never be shorter than the service's own
    // wait.
    const qint64 start = Clock::monotonicMs();
    restart();
    if (withToken) {
      ASSERT_TRUE(spinUntil([&] { return refreshesSent() > 0; }));
      EXPECT_GE(Clock::monotonicMs() - start, UserService::kRefreshProfileDelayMs);
      // The request is logged before its answer has been applied, so the new name needs a wait of
      // its own.
      ASSERT_TRUE(spinUntil([] { return UserService::to().profile().nickname != QStringLiteral("旧名"); }));
    }
    // Twice the delay leaves time for a second refresh to show. Without a token it is also the
    // wait that makes a count of zero meaningful.
    waitUntil(start, 2 * UserService::kRefreshProfileDelayMs);
    EXPECT_EQ(refreshesSent(), withToken ? 1u : 0u) << "with token " << withToken;
  }
}

TEST_F(UserServiceTest, TheMineTabsRequestWithinTheStartWaitLeavesOneRefreshAfterItsOwnSecond) {
  signIn();
  service.clearLog();
  Clock::setScale(20);
  const qint64 start = Clock::monotonicMs();
  restart();
  // Stops 500 ms before the refresh planned at the start would be due at 3000.
  waitUntil(start, 2500);
  // Measured again because the spin may overshoot 2500, and the bound below has to start from the
  // real moment of asking.
  const qint64 askedAt = Clock::monotonicMs() - start;
  // The new request takes the place of the waiting one: asked for at 2500 with a delay of one
  // second, the refresh comes at 3500 and none is sent at 3000.
  UserService::to().requestProfileRefresh(UserService::kMineRefreshProfileDelayMs);
  ASSERT_TRUE(spinUntil([&] { return refreshesSent() > 0; }));
  EXPECT_GE(Clock::monotonicMs() - start, askedAt + UserService::kMineRefreshProfileDelayMs);
  // Well past both due times, so a refresh left over from the start would have been counted.
  waitUntil(start, 7000);
  EXPECT_EQ(refreshesSent(), 1u);
}

TEST_F(UserServiceTest, SignOutRemovesBothKeysAndForgetsTokenProfileAndLoadedShelf) {
  await(
      StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIds), QStringLiteral(R"(["2001"])")));
  // The owner matches the user that signIn() signs in, so the restart loads this stored shelf.
  await(StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner), QStringLiteral("10001")));
  signIn();
  restart();
  // Makes sure there is a loaded shelf for the sign-out to forget.
  ASSERT_TRUE(CollectionService::to().isLoaded());
  await(UserService::to().onLogout());
  EXPECT_FALSE(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserToken)));
  EXPECT_FALSE(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserProfile)));
  EXPECT_FALSE(UserService::hasToken());
  EXPECT_FALSE(UserService::to().isLogin());
  EXPECT_FALSE(UserService::to().userId());
  EXPECT_FALSE(CollectionService::to().isLoaded());
  // Shows that the sign-out reached the store and was not just forgotten in memory.
  restart();
  EXPECT_FALSE(UserService::to().isLogin());
  EXPECT_FALSE(UserService::hasToken());
}

TEST_F(UserServiceTest, TheDeviceHeaderNamesTheSignedInUserOnlyWhileSignedIn) {
  const HeadDeviceInfo& device = ConfigService::to().device();
  signIn();
  EXPECT_EQ(device.cookie, UserService::token());
  EXPECT_EQ(device.userId, QStringLiteral("10001"));

  restart();  // restored from the store at start
  // The restart rebuilt the configuration service, so the reference taken above must not be used
  // any more.
  const HeadDeviceInfo& restored = ConfigService::to().device();
  EXPECT_FALSE(UserService::token().isEmpty());
  EXPECT_EQ(restored.cookie, UserService::token());
  EXPECT_EQ(restored.userId, QStringLiteral("10001"));

  await(UserService::to().onLogout());
  // Signing out leaves both fields without a value, which differs from the empty text in the case
  // below.
  EXPECT_FALSE(restored.cookie);
  EXPECT_FALSE(restored.userId);

  // A stored profile without a token: the header copies the empty token text.
  UserService::to().saveProfile(decoded(R"({"userId":"10002"})"));
  restart();
  const HeadDeviceInfo& tokenless = ConfigService::to().device();
  EXPECT_TRUE(UserService::to().isLogin());
  EXPECT_EQ(tokenless.cookie, QString());
  // Tells a header field that is present but empty from one that is absent.
  EXPECT_TRUE(tokenless.cookie.has_value());
  EXPECT_EQ(tokenless.userId, QStringLiteral("10002"));
}

TEST_F(UserServiceTest, SignInIsAskedForOnlyWhileSignedOut) {
  struct Case {
    bool signedIn;
    std::optional<qint64> restriction;
    bool permitted;
    bool opensSignIn;
  };
  // Of the restrictions tried, 1 alone demands a signed-in user. The values 2, 0 and none let a
  // signed-out user pass and open no page.
  const Case cases[] = {
      {false, 1, false, true},
      {true, 1, true, false},
      {false, 2, true, false},
      {false, 0, true, false},
      {false, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    pushed.names.clear();
    if (c.signedIn) signIn();
    EXPECT_EQ(UserService::to().verifyPermissions(c.restriction), c.permitted);
    EXPECT_EQ(pushed.names, c.opensSignIn ? QStringList{"/sign_in"} : QStringList{});
    if (c.signedIn) await(UserService::to().onLogout());
  }
  pushed.names.clear();
  // Returns true when it had to send the user to the sign-in page. The second call returns false
  // and adds nothing, so the list still holds its one entry.
  EXPECT_TRUE(UserService::to().ifNeedLoginJump());
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
  signIn();
  EXPECT_FALSE(UserService::to().ifNeedLoginJump());
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
}

TEST_F(UserServiceTest, ARefreshFollowsTheAnswersCode) {
  // Without an answer the sample service replies with its own profile. The last two fields are the
  // state expected after the refresh.
  struct Case {
    const char* name;
    std::optional<sample::CannedAnswer> answer;
    bool signedIn;
    std::optional<QString> grade;
  };
  // The local profile has grade 2 and the service's has grade 1, so the grade tells whether an
  // answer was taken over. Among the failing answers, 401 alone ends the session.
  const Case cases[] = {
      {"the service's profile", std::nullopt, true, QStringLiteral("1")},
      {"401 signs out", sample::canned::code(401), false, std::nullopt},
      {"500 changes nothing", sample::canned::code(500), true, QStringLiteral("2")},
      {"600 changes nothing", sample::canned::code(600), true, QStringLiteral("2")},
      {"an unreadable profile changes nothing", sample::canned::envelope(200, R"({"userId":10001})"), true,
       QStringLiteral("2")},
  };
  for (const Case& c : cases) {
    // Needed in every round, because the 401 case leaves the user signed out.
    signIn();
    UserService::to().saveProfile(QvUser{.userId = QStringLiteral("10001"), .grade = QStringLiteral("2")});
    // Removes the answer set by the case before, which would otherwise still be given.
    service.clearAnswers();
    if (c.answer) service.setAnswer("/portal/getUserInfo", *c.answer);
    await(UserService::to().refreshProfile());
    EXPECT_EQ(UserService::to().isLogin(), c.signedIn) << c.name;
    EXPECT_EQ(UserService::to().profile().grade, c.grade) << c.name;
    EXPECT_EQ(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserProfile)), c.signedIn) << c.name;
    EXPECT_EQ(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserToken)), c.signedIn) << c.name;
  }
}

TEST_F(UserServiceTest, ARefreshWithoutATokenSendsNothingAndAFailedOneChangesNothing) {
  // Nobody is signed in yet, so there is no token and the refresh has to end without a request.
  await(UserService::to().refreshProfile());
  EXPECT_TRUE(service.requestsTo("/portal/getUserInfo").empty());
  signIn();
  service.setFault("api0", "/portal/getUserInfo", {sample::FaultKind::Status, 503});
  await(UserService::to().refreshProfile());
  EXPECT_TRUE(UserService::to().isLogin());
  EXPECT_EQ(UserService::to().profile().nickname, QStringLiteral("书友"));
}

TEST_F(UserServiceTest, TheRefreshedProfileIsStoredWithoutTheServersPassword) {
  signIn();
  service.setAnswer("/portal/getUserInfo",
                    sample::canned::envelope(200, R"({"userId":"10001","pwd":"secret-password","grade":"1"})"));
  await(UserService::to().refreshProfile());
  StorageService::to().flush();
  EXPECT_EQ(UserService::to().profile().userId, QStringLiteral("10001"));
  // The password must be dropped on this path as well, where the profile comes from the service
  // and not from a direct save.
  EXPECT_FALSE(storedProfile().contains(QLatin1String("pwd")));
  EXPECT_FALSE(storedProfile().contains(QLatin1String("secret-password")));
}

TEST_F(UserServiceTest, DeletingTheAccountSendsTheTokenAndSignsOut) {
  signIn();
  // Copied beforehand, since signing out removes the token that the request is compared with.
  const QString token = UserService::token();
  const ResponseInfo answer = await(UserService::to().deleteAccount());
  EXPECT_EQ(answer.code, 200);
  const auto requests = service.requestsTo("/portal/deleteAccount");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(QString::fromStdString(requests.front().header("token")), token);
  // Signing out may finish after the answer has been handed to the caller, so the test waits for
  // it before looking at the store.
  ASSERT_TRUE(testing_support::spinUntil([] { return !UserService::to().isLogin(); }));
  EXPECT_FALSE(UserService::hasToken());
  EXPECT_FALSE(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserToken)));
}

}  // namespace
