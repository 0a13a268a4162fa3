// The account as a person meets it: the consent of the first launch, signing in from
// a tab that needs it (a slow answer, a failed one and an unreadable one on the way),
// the mine tab signed out and in, the recharge page, the settings and signing out.

#include "account_steps.h"
#include "canned.h"
#include "catalogue.h"
#include "common/services/user_service.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "pages/mine/avatar.h"
#include "pages/mine/canvas_with_gesture.h"
#include "platform/clock.h"
#include "support/flow/flow_fixture.h"
#include "support/tips.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace {

using flow::containing;
using flow::icon;
using flow::named;

// Pixels of `picture` close to white.
int whitePixels(const QImage& picture) {
  int white = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      white += c.red() > 230 && c.green() > 230 && c.blue() > 230 ? 1 : 0;
    }
  return white;
}

class AccountFlow : public flow::FlowTest {
 protected:
  ::testing::AssertionResult tickTerms() { return flow::tickTerms(me()); }

  // Down the mine tab until the menu's `row` shows. The membership cards come in after
  // the menu and push its lower rows below the fold: they are waited for first.
  ::testing::AssertionResult scrollTo(const char* row) {
    if (::testing::AssertionResult cards = me().waitFor("季度会员"); !cards) return cards;
    return me().waitUntil(
        [this, row] {
          if (me().shows(row)) return true;
          me().wheel(QPoint(187, 700), -600);
          return false;
        },
        QString::fromUtf8(row));
  }
};

TEST_F(AccountFlow, FirstLaunchAsksForConsentOverTheTabsAndTheTabsWorkOnceAgreed) {
  ASSERT_NO_FATAL_FAILURE(start({.consentGiven = false}));
  ASSERT_TRUE(me().waitFor("同意并进入"));
  EXPECT_FALSE(me().shows("首页")) << "the dialog lies over the tabs";
  EXPECT_TRUE(service.requestsTo("/portal/checkUpdate").empty()) << "nothing is asked before consent";

  ASSERT_TRUE(me().click("同意并进入"));
  ASSERT_TRUE(me().waitUntilGone("同意并进入"));
  ASSERT_TRUE(me().click("本地"));
  EXPECT_TRUE(me().waitFor("导入"));
  EXPECT_TRUE(me().waitUntil([this] { return !service.requestsTo("/portal/checkUpdate").empty(); },
                             "the update check after consent"));
}

TEST_F(AccountFlow, SignsInFromTheShelfTabAndOutThroughTheSettings) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().click("书架"));
  ASSERT_TRUE(me().waitForRoute("/sign_in"));
  // An empty form is refused with a tip naming the field.
  ASSERT_TRUE(me().click("登录"));
  ASSERT_TRUE(me().waitUntil(
      [this] {
        const auto tip = testing_support::latestTip(me().window());
        return tip && tip->second == QStringLiteral("手机号");
      },
      "the tip naming the mobile number"));
  // The tip names the field as well: the field is the one on the page.
  QWidget* form = me().window()->findChild<QWidget*>(QStringLiteral("LoginTwoPage"));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(me().click(flow::Target("手机号").within(form)));
  ASSERT_TRUE(me().type(QString::fromUtf8(sample::ids::kUserMobile)));
  ASSERT_TRUE(me().click(flow::Target("密码").within(form)));
  ASSERT_TRUE(me().type(QString::fromUtf8(sample::ids::kUserPassword)));
  // Enter is the button: the terms' tip replaces the one still up.
  me().key(Qt::Key_Return);
  const auto terms = testing_support::latestTip(me().window());
  ASSERT_TRUE(terms.has_value());
  EXPECT_EQ(terms->second, QStringLiteral("请同意服务条款～"));
  ASSERT_TRUE(tickTerms());
  const std::optional<flow::Seen> card = me().find(named("FormCard"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->rect.height(), 30 + 350) << "the white card is 350 high under the upper half of its icon";
  me().shot("sign-in");

  // While the service holds the answer, the button shows its spinner, white on its blue.
  // The answer is held until the test lets it go: the client's 5 s receive guard, which
  // a loaded machine can spend before the spinner is painted, waits far longer meanwhile.
  const double guards = platform::Clock::peerScale();
  platform::Clock::setPeerScale(0.01);
  for (const std::string& listener : service.listeners())
    if (listener.rfind("api", 0) == 0) service.setFault(listener, "/portal/mobileLogin", {sample::FaultKind::Stall});
  ASSERT_TRUE(me().click("登录"));
  auto* button = me().window()->findChild<PreventDuplicateButton*>();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(me().waitUntil([&] { return button->isBusy() && me().sees(button->spinner()); }, "the busy button"));
  ASSERT_TRUE(me().waitUntil(
      [&] {
        const QRect spinner(button->spinner()->mapTo(me().window(), QPoint()), button->spinner()->size());
        return whitePixels(me().window()->grab(spinner).toImage()) >= 12;
      },
      "the spinner's white arc"));
  me().shot("signing-in");
  // The held answer, when it comes, is no JSON at all: nobody is signed in, and a tip says so.
  service.setAnswer("/portal/mobileLogin", sample::canned::plainText());
  service.clearFaults();
  ASSERT_TRUE(me().waitFor("我们会尽快修复的"));
  ASSERT_TRUE(me().waitUntil([&] { return !button->isBusy(); }, "the idle button"));
  platform::Clock::setPeerScale(guards);
  EXPECT_EQ(me().routeOnTop(), "/sign_in");
  EXPECT_FALSE(UserService::to().isLogin());
  me().shot("unreadable-answer");

  service.clearAnswer("/portal/mobileLogin");
  ASSERT_TRUE(me().click("登录"));
  ASSERT_TRUE(me().waitForRoute("/application"));
  EXPECT_TRUE(UserService::to().isLogin());

  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitFor(containing("10001")));
  // The unread notices of the account, on the tab and on the header's message button.
  ASSERT_TRUE(me().waitUntil([this] { return me().findAll(named("CornerMark")).size() >= 2; }, "the unread marks"));

  // The settings are the last row of the menu, below the fold.
  me().wheel(QPoint(187, 700), -600);
  ASSERT_TRUE(me().click("设置"));
  ASSERT_TRUE(me().click("退出登录"));
  ASSERT_TRUE(me().waitForRoute("/application"));
  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitUntilGone(containing("10001")));
  EXPECT_FALSE(UserService::to().isLogin());
  // The account's counts went with it.
  EXPECT_TRUE(me().waitUntilGone(named("CornerMark")));
  me().shot("signed-out");
}

// A refused registration, then a sign-in: the page closes and the client goes on (the
// registration's nickname was once released twice, which freed the text under its field
// and its other holders).
TEST_F(AccountFlow, ARefusedRegistrationThenASignInClosesThePageAndTheClientGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().click("书架"));
  ASSERT_TRUE(me().waitForRoute("/sign_in"));
  const QPointer<QWidget> form = me().window()->findChild<QWidget*>(QStringLiteral("LoginTwoPage"));
  ASSERT_TRUE(form);
  ASSERT_TRUE(me().click("注册"));
  ASSERT_TRUE(me().waitFor("昵称"));
  ASSERT_TRUE(me().click("手机号"));
  ASSERT_TRUE(me().type(QString::fromUtf8(sample::ids::kUserMobile)));
  ASSERT_TRUE(me().click("密码"));
  ASSERT_TRUE(me().type(QString::fromUtf8(sample::ids::kUserPassword)));
  ASSERT_TRUE(me().click("昵称"));
  ASSERT_TRUE(me().type(QStringLiteral("夜读书友小七")));
  ASSERT_TRUE(tickTerms());
  service.setAnswer("/portal/mobileLogin", sample::canned::envelope(200, R"({"result":"1","msg":"验证码错误"})"));
  ASSERT_TRUE(me().click("注册"));
  ASSERT_TRUE(me().waitFor("验证码错误"));
  // The text the field shows, kept past the page: with a release too many it is freed
  // while this copy still holds it, which the sanitizer sees when the copy is read.
  QString shownNickname;
  for (QLineEdit* field : form->findChildren<QLineEdit*>())
    if (field->placeholderText() == QStringLiteral("昵称")) shownNickname = field->text();
  ASSERT_EQ(shownNickname, QStringLiteral("夜读书友小七"));
  ASSERT_EQ(service.requestsTo("/portal/mobileLogin").size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(service.requestsTo("/portal/mobileLogin").back().body)["nickname"], "夜读书友小七");
  EXPECT_EQ(me().routeOnTop(), "/sign_in");

  service.clearAnswer("/portal/mobileLogin");
  ASSERT_TRUE(me().click("登录"));  // the mode link: the phone and the password stay
  ASSERT_TRUE(me().waitUntilGone("昵称"));
  ASSERT_TRUE(me().click("登录"));
  ASSERT_TRUE(me().waitForRoute("/application"));
  ASSERT_TRUE(me().waitUntil([&] { return form.isNull(); }, "the sign-in form gone"));
  EXPECT_EQ(shownNickname.front(), QChar(u'夜'));
  EXPECT_TRUE(UserService::to().isLogin());
  ASSERT_TRUE(me().click("我的"));
  EXPECT_TRUE(me().waitFor(containing("10001")));
}

TEST_F(AccountFlow, TheMineTabSignedOutOffersThePenAndItsRechargePageAsksForASignIn) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitFor(containing("昵称")));
  const std::optional<flow::Seen> label = me().find(containing("昵称"));
  const std::optional<flow::Seen> pen = me().find(icon("edit"));
  ASSERT_TRUE(label && pen) << "the pen beside the empty nickname";
  EXPECT_GT(pen->rect.left(), label->rect.right());
  EXPECT_LT(qAbs(pen->centre().y() - label->centre().y()), 12);
  me().shot("mine-signed-out");

  ASSERT_TRUE(me().click("充值"));
  ASSERT_TRUE(me().waitFor("需要登陆后才能操作吆!"));
  EXPECT_FALSE(me().shows("当前设备暂无可用的充值方式")) << "the machine is not to blame";
  me().shot("recharge-signed-out");
}

TEST_F(AccountFlow, SignedInTheRechargeCardsAndTheSettingsRowsStandInLine) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitFor(containing("10001")));
  ASSERT_TRUE(me().click("充值"));
  ASSERT_TRUE(me().waitFor("推荐"));
  // Three cards a row, 16 from both edges; the badge in its card's top right corner.
  const QList<flow::Seen> cards = me().findAll(named("ProductCard"));
  ASSERT_GE(cards.size(), 3);
  int left = 375, right = 0;
  for (const flow::Seen& c : cards) {
    left = std::min(left, c.rect.left());
    right = std::max(right, c.rect.right() + 1);
    EXPECT_EQ(c.rect.size(), c.widget->size()) << "a card is shown whole";
  }
  EXPECT_EQ(left, 16);
  EXPECT_EQ(right, 375 - 16);
  const std::optional<flow::Seen> badge = me().find("推荐");
  ASSERT_TRUE(badge);
  const auto holder = std::find_if(cards.begin(), cards.end(),
                                   [&](const flow::Seen& c) { return c.rect.contains(badge->rect.center()); });
  ASSERT_NE(holder, cards.end());
  EXPECT_GT(badge->rect.left(), holder->rect.center().x()) << "the right half";
  EXPECT_LT(badge->rect.top(), holder->rect.top() + 12) << "the top";
  // Beside the card's texts, over none of them.
  int texts = 0;
  for (const flow::Seen& text : me().findAll(containing(QString()))) {
    if (!holder->widget->isAncestorOf(text.widget) || text.widget == badge->widget) continue;
    ++texts;
    EXPECT_FALSE(text.rect.intersects(badge->rect)) << text.text.toStdString() << " under the badge";
  }
  EXPECT_GE(texts, 2) << "the amount and its coins";
  me().shot("recharge");

  ASSERT_TRUE(me().click(icon("arrow_back")));
  me().wheel(QPoint(187, 700), -600);
  ASSERT_TRUE(me().click("设置"));
  ASSERT_TRUE(me().waitFor("清除缓存"));
  const std::optional<flow::Seen> cache = me().find("清除缓存");
  const std::optional<flow::Seen> above = me().find("联系方式");
  const std::optional<flow::Seen> below = me().find("退出登录");
  ASSERT_TRUE(cache && above && below);
  EXPECT_EQ(cache->rect.height(), below->rect.height()) << "the rows' titles in one type";
  EXPECT_EQ(cache->rect.left(), below->rect.left());
  // The thin line between two rows, above the cache row as above every other.
  const auto hasLine = [this](int top, int bottom) {
    const QImage strip = me().window()->grab(QRect(60, top, 200, bottom - top)).toImage();
    for (int y = 0; y < strip.height(); ++y) {
      bool line = true;
      for (int x = 0; x < strip.width() && line; ++x) line = qGray(strip.pixel(x, y)) < 245;
      if (line) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasLine(above->rect.bottom(), cache->rect.top()));
  EXPECT_TRUE(hasLine(cache->rect.bottom(), below->rect.top()));
  me().shot("settings");
}

TEST_F(AccountFlow, EnglishChosenInTheSettingsTurnsThePagesShownAtOnceAndTheSignInPageKeepsToTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The language lives on in the process: the next flow starts in the built-in one.
  const auto builtIn = qScopeGuard([] {
    if (Translation* translation = Translation::instance())
      translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  });
  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitFor(containing("昵称")));
  ASSERT_TRUE(scrollTo("设置"));
  ASSERT_TRUE(me().click("设置"));
  ASSERT_TRUE(me().click("语言"));
  ASSERT_TRUE(me().click("English"));
  // Back on the settings page, which turns as soon as the service's tables are in.
  ASSERT_TRUE(me().waitFor("Settings"));
  for (const char* row : {"Privacy policy", "Clear cache", "Sign out", "Language", "Version:"})
    EXPECT_TRUE(me().shows(row)) << row;
  EXPECT_FALSE(me().shows("清除缓存"));
  me().shot("settings-in-english");

  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitFor("Drawing board"));
  EXPECT_TRUE(me().shows("Settings"));
  me().wheel(QPoint(187, 400), 600);
  EXPECT_TRUE(me().waitFor(containing("Nickname")));
  me().shot("mine-in-english");
  ASSERT_TRUE(me().click("首页"));
  EXPECT_TRUE(me().waitFor("Featured")) << "the channel's name goes through the tables";

  // A sign-in page opened in English keeps to the window: its longer texts wrap inside the card.
  ASSERT_TRUE(me().click("书架"));
  ASSERT_TRUE(me().waitForRoute("/sign_in"));
  ASSERT_TRUE(me().waitFor(containing("Privacy policy")));
  const std::optional<flow::Seen> card = me().find(named("FormCard"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->rect.center().x(), 375 / 2) << "the card stands centred";
  EXPECT_LE(card->rect.right(), 375 - 1);
  // Every painted line of the terms, wrapped as they are, lies inside the card.
  for (const flow::Target& part : {containing("I have read"), containing("agreement"), containing("Privacy policy")}) {
    const std::optional<flow::Seen> seen = me().find(part);
    ASSERT_TRUE(seen) << part.describe().toStdString();
    EXPECT_TRUE(card->rect.contains(seen->rect)) << seen->text.toStdString() << " inside the card";
  }
  me().shot("sign-in-in-english");
}

TEST_F(AccountFlow, TheOrdersShowTheirPicturesAndWholeTimesAndTheDrawingBoardsPaletteCloses) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(me().click("我的"));
  ASSERT_TRUE(me().waitFor(containing("10001")));
  ASSERT_TRUE(scrollTo("消费记录"));
  ASSERT_TRUE(me().click("消费记录"));
  ASSERT_TRUE(me().waitFor("时间:2024-05-10 12:00:00")) << "date and time, whole";
  // Each row's own picture, fetched from the address the service sends.
  ASSERT_TRUE(me().waitUntil(
      [this] {
        const QList<flow::Seen> pictures = me().findAll(named("OrderPicture"));
        return !pictures.isEmpty() && std::all_of(pictures.begin(), pictures.end(), [](const flow::Seen& p) {
          const auto* picture = qobject_cast<const Avatar*>(p.widget.data());
          return picture && !picture->showsDefault();
        });
      },
      "the orders' pictures"));
  me().shot("orders");

  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(scrollTo("画板"));
  ASSERT_TRUE(me().click("画板"));
  ASSERT_TRUE(me().click(icon("edit")));
  ASSERT_TRUE(me().waitFor(named("PaletteDrawer")));
  // Both floating buttons stay free beside the palette.
  EXPECT_TRUE(me().shows(icon("edit")));
  EXPECT_TRUE(me().shows(icon("close")));
  me().shot("palette");
  me().key(Qt::Key_Escape);
  ASSERT_TRUE(me().waitUntilGone(named("PaletteDrawer")));
  ASSERT_TRUE(me().click(icon("edit")));
  ASSERT_TRUE(me().waitFor(named("PaletteDrawer")));
  me().clickAt(QPoint(60, 500));
  ASSERT_TRUE(me().waitUntilGone(named("PaletteDrawer"))) << "a press on the board closes it";

  // A stroke of a few mouse moves is one line.
  auto* board = me().window()->findChild<DrawingBoard*>();
  ASSERT_NE(board, nullptr);
  me().drag(QPoint(60, 300), QPoint(260, 300), 3, 60);
  const QImage picture = board->picture();
  const QPoint start = board->mapFrom(me().window(), QPoint(60, 300));
  int inked = 0;
  for (int x = 0; x <= 200; ++x)
    inked += picture.pixelColor((start + QPoint(x, 0)) * picture.devicePixelRatio()) == CanvasWithGesture::palette[0];
  EXPECT_EQ(inked, 201) << "no gap along the stroke";
  me().shot("stroke");
  ASSERT_TRUE(me().click(icon("close")));
  EXPECT_TRUE(board->points().isEmpty());
}

}  // namespace
