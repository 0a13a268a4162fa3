// "/sign_in" against the sample service: the form's checks, the encrypted fields,
// the answers that sign in and those that do not, one request per press, and the
// follow-ups that run on their timers after the page has closed.

#include "pages/login/login_page.h"
#include "canned.h"
#include "common/services/details_service.h"
#include "common/services/message_service.h"
#include "common/utils/tools/aes_utils.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "data/entities/language.h"
#include "data/service/database/local_database.h"
#include "pages/application/application_controller.h"
#include "pages/global/page_plugins.h"
#include "pages/login/agree_protocol.h"
#include "pages/login/login_controller.h"
#include "pages/mine/store_fixture.h"
#include "support/tips.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

using platform::Services;
using testing_support::await;
using testing_support::spinUntil;

// Fixture for the sign-in tests. Each test starts with the window shown and the sign-in page on
// top of a plain page, so that closing sign-in has somewhere to return to. The helpers look the
// form up again through the navigator on every call, so they keep working after a test pops the
// page and pushes a new one.
class LoginPageTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    PagePlugins::install();
    window->show();
    // A plain page beneath, as the shell is in the client.
    navigator->push({QStringLiteral("/base"), [](const platform::Route&) { return new QWidget; }, nullptr});
    navigator->pushNamed(AppRoutes::signIn);
  }
  // Gives null when the page on top is not a LoginPage, for instance once a sign-in has closed it.
  // The other helpers use the result unchecked, so call them only while the sign-in page is
  // showing.
  LoginTwoPage* form() const {
    auto* page = qobject_cast<LoginPage*>(navigator->current()->page());
    return page ? page->form() : nullptr;
  }
  bool signInShown() const { return navigator->current()->name() == AppRoutes::signIn; }
  // Agreement is toggled, not set, so this expects a form whose agreement is still off. Filling
  // the same form twice with the default would toggle it a second time.
  void fill(const QString& mobile, const QString& pwd, bool agree = true) {
    form()->mobileField()->setText(mobile);
    form()->pwdField()->setText(pwd);
    if (agree) form()->agreement()->toggle();
  }
  // Runs the event loop until the press has finished, answer included. A failure of the request
  // can surface here as an exception, which the table of answers below allows for.
  void submit() { await(form()->submitButton()->press()); }
  // Counts what the service has logged, so a count covers everything since the log was last
  // cleared, not just the latest press.
  std::size_t logins() const { return service.requestsTo("/portal/mobileLogin").size(); }

  // Catch-ups that come soon after a sign-in, with the database and the shell's tabs they
  // reach (the mine tab carries the unread badge that the pull fills). Real time for the
  // requests, whose time-outs a faster clock would shorten past what a loaded machine
  // answers in; only the catch-ups come sooner.
  static constexpr LoginController::Delays kSoon{.pullMessageMs = 10, .catchUpMs = 50};
  // Call this first in a test that watches catch-ups, before filling the form: it replaces the
  // sign-in page, and anything typed earlier is lost. A test that calls it also closes the
  // database at its end.
  void prepareCatchUps() {
    platform::Clock::setScale(1);
    await(LocalDatabase::init());
    await(Services::put(
              std::make_unique<ApplicationController>(UserService::to(), ConfigService::to(), MessageService::to()))
              .loadData());
    // The sign-in page opened again on a controller whose catch-ups come soon.
    navigator->pop();
    // Registered between the pop and the push, so that the page opened next is built when the
    // quick controller is already in place.
    Services::put(std::make_unique<LoginController>(UserService::to(), PagePlugins::signInCatchUps(), kSoon));
    navigator->pushNamed(AppRoutes::signIn);
  }
  // A timer armed after the catch-ups would have been, for longer, fires after them; what
  // they would have sent by then has arrived once the requests have settled.
  void waitPastCatchUps() {
    bool waited = false;
    QTimer::singleShot(platform::Clock::timerMs(kSoon.catchUpMs * 3), [&] { waited = true; });
    ASSERT_TRUE(spinUntil([&] { return waited; }));
    settleRequests();
  }
};

// English texts are longer than Chinese ones: the open page turns at once, and a page
// opened in English keeps to the window, its agreement line wrapping inside the card.
TEST_F(LoginPageTest, InEnglishThePageTurnsAtOnceAndKeepsToTheWindow) {
  Translation* translation = await(Translation::getInstance());
  // The guard puts Chinese back even when an ASSERT returns early; the other tests compare against
  // Chinese texts and would fail in a leftover English locale.
  const auto back = qScopeGuard([translation] {
    translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  });
  LanguageResponse english;
  english.code = QStringLiteral("en_US");
  for (const auto& [key, text] :
       std::vector<std::pair<const char*, const char*>>{{"registerServiceTerms", "I have read and agree to the terms"},
                                                        {"settingUserAgreement", "User agreement"},
                                                        {"settingPrivacyAgreement", "Privacy policy"},
                                                        {"loginButton", "Sign in"},
                                                        {"registerButton", "Register"},
                                                        {"loginMobile", "Phone"},
                                                        {"loginPwd", "Password"}})
    english.info.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  // The texts go in before the locale changes, so the switch already finds entries under en_US,
  // the code that matches the locale en plus US.
  translation->updateInfo({english});
  translation->setLocale({QStringLiteral("en"), QStringLiteral("US")});
  // These three checks read the page that was open before the switch; it has not been rebuilt, so
  // the texts must have changed in place.
  EXPECT_EQ(form()->mobileField()->placeholderText(), QStringLiteral("Phone"));
  EXPECT_EQ(form()->modeLink()->text(), QStringLiteral("Register"));
  EXPECT_TRUE(form()->agreement()->text()->text().contains(QStringLiteral("Privacy policy")));

  navigator->pop();
  navigator->pushNamed(AppRoutes::signIn);
  LoginTwoPage* page = form();
  ASSERT_NE(page, nullptr);
  // Delivers the pending layout requests now. Without this the rectangles below could be measured
  // before the long English texts have been laid out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Maps a widget's rectangle into window coordinates, so that parts with different parents can be
  // compared. QRect::right() is the last column inside, left + width - 1, hence the limit of width
  // - 1: in a window 400 wide it is 399.
  const auto inWindow = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
  EXPECT_LE(inWindow(page).right(), window->width() - 1) << "the form is no wider than the window";
  const QRect card = inWindow(page->agreement()->parentWidget());
  for (const QWidget* part :
       {static_cast<const QWidget*>(page->agreement()->text()), static_cast<const QWidget*>(page->submitButton())}) {
    EXPECT_LE(inWindow(part).right(), window->width() - 1) << part->metaObject()->className();
  }
  EXPECT_LE(inWindow(page->agreement()->text()).right(), card.right()) << "the agreement wraps inside its card";
  EXPECT_EQ(card.center().x(), window->width() / 2) << "the card stands centred";
}

TEST_F(LoginPageTest, TheFormAsksForWhatIsMissingInOrderAndSendsNothingUntilComplete) {
  // Nothing is filled in yet, and only the phone is asked for. Each further press, with one more
  // field filled, names the next missing item: password, then agreement.
  submit();
  EXPECT_EQ(testing_support::latestTip(window.get()),
            std::pair(QStringLiteral("请填写完整"), QStringLiteral("手机号")));
  form()->mobileField()->setText(QStringLiteral("13800000000"));
  submit();
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("请填写完整"), QStringLiteral("密码")));
  form()->pwdField()->setText(QStringLiteral("123456"));
  // Read before the press to show that an unticked agreement alone does not change the border; it
  // turns red only once a submit has failed for want of it.
  EXPECT_EQ(form()->agreement()->targetBorderColor(), QColor(0x21, 0x96, 0xF3));
  submit();
  EXPECT_EQ(testing_support::latestTip(window.get()),
            std::pair(QStringLiteral("请填写完整"), QStringLiteral("请同意服务条款～")));
  EXPECT_EQ(form()->form().highlight, LoginForm::missingAgreement);
  EXPECT_EQ(form()->agreement()->targetBorderColor(), QColor(0xF4, 0x43, 0x36));
  // Three presses so far and not one request: the checks run before anything is sent.
  EXPECT_EQ(logins(), 0u);

  form()->agreement()->toggle();
  submit();
  EXPECT_EQ(logins(), 1u);
  EXPECT_FALSE(signInShown());
}

TEST_F(LoginPageTest, PhoneAndPasswordTravelEncryptedInTheRequestsKeyOrderAndTheModeSwitchKeepsThem) {
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  // Switches to registration and back with the fields filled, then checks that both texts
  // survived. The third click leaves the form in registration, which is why the request below
  // carries loginType 2.
  form()->modeLink()->click();
  EXPECT_EQ(form()->submitButton()->label(), QStringLiteral("注册"));
  EXPECT_EQ(form()->modeLink()->text(), QStringLiteral("登录"));
  EXPECT_TRUE(form()->nicknameField()->isVisibleTo(form()));
  form()->modeLink()->click();
  EXPECT_FALSE(form()->nicknameField()->isVisibleTo(form()));
  EXPECT_EQ(form()->mobileField()->text(), QStringLiteral("13800000000"));
  EXPECT_EQ(form()->pwdField()->text(), QStringLiteral("123456"));
  form()->modeLink()->click();  // registration with an empty nickname
  submit();

  ASSERT_EQ(logins(), 1u);
  const std::string body = service.requestsTo("/portal/mobileLogin").front().body;
  // An ordered_json keeps the keys as they stand in the text. The plain json type sorts them by
  // name, and the comparison of key order below would then say nothing about what was sent.
  const auto sent = nlohmann::ordered_json::parse(body);
  std::vector<std::string> keys;
  for (const auto& item : sent.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"smsCode", "mobile", "nickname", "pwd", "loginType"}));
  EXPECT_EQ(sent["loginType"], 2);
  EXPECT_EQ(sent["nickname"], "");
  EXPECT_EQ(sent["smsCode"], "");
  EXPECT_EQ(service.decrypt(sent["mobile"]), "13800000000");
  EXPECT_EQ(service.decrypt(sent["pwd"]), "123456");
  // Searches the raw body, so the plain password may not appear under any key, not just be absent
  // from pwd.
  EXPECT_EQ(body.find("123456"), std::string::npos);
}

TEST_F(LoginPageTest, OnlyACompleteAnswerSignsInAndClosesThePage) {
  const std::string profile = R"({"userId":"10001","nickname":"n","balance":5})";
  // One row per answer. A row without answer or fault gets the sample service's own reply, so
  // "refused" differs from "success" only in its password. An empty tipTitle means the tip is not
  // checked, not that none may appear.
  const struct {
    const char* name;
    std::optional<sample::CannedAnswer> answer;
    std::optional<sample::FaultKind> fault;
    QString pwd;
    bool signedIn;
    std::optional<QString> tipTitle;
  } cases[] = {
      {"success", std::nullopt, std::nullopt, "123456", true, std::nullopt},
      {"refused", std::nullopt, std::nullopt, "wrong!", false, "认证失败"},
      {"code 500", sample::canned::code(500), std::nullopt, "123456", false, "认证失败"},
      {"token without profile", sample::canned::envelope(200, R"({"result":"0","token":"t1"})"), std::nullopt, "123456",
       false, "认证失败"},
      {"profile without token", sample::canned::envelope(200, R"({"result":"0","qvUser":)" + profile + "}"),
       std::nullopt, "123456", false, "认证失败"},
      {"transport failure", std::nullopt, sample::FaultKind::Reset, "123456", false, std::nullopt},
      {"no JSON", sample::canned::plainText(), std::nullopt, "123456", false, "系统出问题"},
      {"a list for a record", sample::canned::jsonArray(), std::nullopt, "123456", false, "系统出问题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer) service.setAnswer("/portal/mobileLogin", *c.answer);
    if (c.fault) service.setFault("api0", "/portal/mobileLogin", sample::FaultMode{*c.fault});
    // Only the first row uses the page from SetUp. Later rows find it gone, closed by a successful
    // sign-in or popped after a failed one, and open a fresh form with the agreement off, as
    // fill() needs.
    if (!signInShown()) navigator->pushNamed(AppRoutes::signIn);
    fill(QStringLiteral("13800000000"), c.pwd);
    // An exception is accepted only in the row with a transport fault. Answers that are malformed
    // or incomplete must be handled inside the press and end in a tip.
    try {
      submit();
    } catch (const std::exception&) {
      EXPECT_TRUE(c.fault.has_value());
    }
    // Page, stored token and login state must agree in every row, so a half answer such as a token
    // without a profile may not leave one of them changed.
    EXPECT_EQ(!signInShown(), c.signedIn);
    EXPECT_EQ(UserService::hasToken(), c.signedIn);
    EXPECT_EQ(UserService::to().isLogin(), c.signedIn);
    if (c.tipTitle) {
      ASSERT_TRUE(testing_support::latestTip(window.get()));
      EXPECT_EQ(testing_support::latestTip(window.get())->first, *c.tipTitle);
    }
    if (c.signedIn) {
      EXPECT_EQ(UserService::to().userId(), QStringLiteral("10001"));
      // Signs out again, or the token would still be there in the next row, where hasToken() is
      // expected to be false.
      await(UserService::to().onLogout());
    } else {
      EXPECT_FALSE(form()->submitButton()->isBusy());
      EXPECT_EQ(form()->mobileField()->text(), QStringLiteral("13800000000"));
      // A fresh form for the next case.
      navigator->pop();
    }
    service.clearAnswers();
    service.clearFaults();
  }
}

TEST_F(LoginPageTest, ADoubleClickSendsOneRequest) {
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  // Holding the answer back for 200 ms keeps the first request open while the second click
  // arrives.
  service.setFault("api0", "/portal/mobileLogin", sample::FaultMode{sample::FaultKind::Delay, 200});
  PreventDuplicateButton* button = form()->submitButton();
  // Real mouse clicks instead of submit(), which would wait for the first press to finish before
  // the second could be made.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(button->isBusy());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return !signInShown(); }));
  EXPECT_EQ(logins(), 1u);
}

TEST_F(LoginPageTest, AReturningUserCatchesUpOnShelfIdsAndHistoryAfterThePageHasClosedANewUserDoesNot) {
  prepareCatchUps();
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  submit();
  EXPECT_FALSE(signInShown());
  EXPECT_TRUE(waitForRequests("/portal/pullMessage"));
  EXPECT_TRUE(waitForRequests("/portal/obtainUserCollectsBookIds"));
  EXPECT_TRUE(waitForRequests("/portal/historyBookChapter"));

  // Sign out, let the requests settle, then clear the log. In this order nothing from the first
  // session can land in the log that the second half checks for absent requests.
  await(UserService::to().onLogout());
  settleRequests();
  service.clearLog();
  // Takes the service's normal answer and changes only isNewUser, so the second sign-in differs
  // from the first in that flag alone.
  service.setFilter("/portal/mobileLogin", [](const std::string& body) {
    auto answer = nlohmann::json::parse(body);
    answer["data"]["isNewUser"] = true;
    return answer.dump();
  });
  navigator->pushNamed(AppRoutes::signIn);
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  submit();
  EXPECT_TRUE(waitForRequests("/portal/pullMessage"));
  // The absence of a request proves something only after the time when it would have been sent, so
  // the wait comes before the two checks.
  ASSERT_NO_FATAL_FAILURE(waitPastCatchUps());
  EXPECT_TRUE(service.requestsTo("/portal/obtainUserCollectsBookIds").empty());
  EXPECT_TRUE(service.requestsTo("/portal/historyBookChapter").empty());
  await(LocalDatabase::close());
}

// The catch-ups follow the session they were armed for: one that ended before they
// fire asks for nothing (with another session's token, or none).
TEST_F(LoginPageTest, ASessionEndedBeforeItsCatchUpsFireAsksForNothing) {
  prepareCatchUps();
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  submit();
  ASSERT_TRUE(spinUntil([&] { return !signInShown(); }));
  // Has to happen within the 50 ms before the catch-ups fire, so nothing slow belongs between the
  // sign-in and this line.
  await(UserService::to().onLogout());
  settleRequests();
  service.clearLog();
  ASSERT_NO_FATAL_FAILURE(waitPastCatchUps());
  EXPECT_TRUE(service.requestsTo("/portal/historyBookChapter").empty());
  EXPECT_TRUE(service.requestsTo("/portal/obtainUserCollectsBookIds").empty());
  await(LocalDatabase::close());
}

TEST_F(LoginPageTest, SigningInOverTheComicReaderMakesItReloadItsBook) {
  int reloads = 0;
  // The callback is set on the class, not on one controller, and captures a local by reference. It
  // is emptied at the end so that it cannot outlive the counter.
  LoginController::setReaderReload([&] { ++reloads; });
  // The reader's chapter sheet comes from it.
  Services::put(std::make_unique<DetailsService>());
  // Rebuilds the stack as base, reader, sign-in, so that the reader is directly beneath when
  // sign-in closes.
  navigator->pop();
  navigator->pushNamed(AppRoutes::read);
  navigator->pushNamed(AppRoutes::signIn);
  fill(QStringLiteral("13800000000"), QStringLiteral("123456"));
  submit();
  EXPECT_EQ(navigator->current()->name(), AppRoutes::read);
  EXPECT_EQ(reloads, 1);
  LoginController::setReaderReload({});
}

}  // namespace
