// The account as a person meets it: the consent of the first launch, signing in from
// a tab that needs it (a slow answer, a failed one and an unreadable one on the way),
// the mine tab signed out and in, the recharge page, the settings and signing out.

#include "canned.h"
#include "catalogue.h"
#include "common/services/user_service.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "platform/clock.h"
#include "support/flow/flow_fixture.h"
#include "support/tips.h"

#include <QImage>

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
  // The terms' tick box, at the left end of its row.
  ::testing::AssertionResult tickTerms() {
    const std::optional<flow::Seen> terms = me().find(named("AgreeProtocol"));
    if (!terms) return me().waitFor(named("AgreeProtocol"));
    const QPoint box(terms->rect.left() + 13, terms->centre().y());
    ::testing::AssertionResult aimed = me().aimsAt(box, terms->widget);
    if (aimed) me().clickAt(box);
    return aimed;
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

}  // namespace
