// The payment services against the sample service: which methods this machine
// keeps, the order and the SDK or checkout step, the polling schedules (waits
// recorded through the service's sleeper, time-outs shortened by the clock) and
// the final tips.

#include "pages/payment/payment_service.h"
#include "canned.h"
#include "common/widgets/web_view_fallback_view.h"
#include "pages/mine/store_fixture.h"
#include "pages/payment/checkout_pages.h"
#include "support/fake_store_sdks.h"
#include "support/fake_url_opener.h"
#include "support/tips.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

using testing_support::await;
using testing_support::spinUntil;

PaymentMethod method(const QString& type, const QString& aggr = PaymentMethod::kDirect, bool ish5 = false) {
  return {type, type + QStringLiteral(" name"), ish5, aggr};
}

class PaymentServiceTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn();
    // The page the checkout pages open over.
    navigator->push({QStringLiteral("/base"), [](const platform::Route&) { return new QWidget; }, nullptr});
  }
  int balance() {
    return service.catalogue().with([](sample::CatalogueData& d) { return d.userById("10001")->balance; });
  }
  std::size_t polls() const { return service.requestsTo("/portal/queryPayResult").size(); }
  // Records the waits and runs `before(tryIndex)` ahead of each later try.
  void recordWaits(PaymentService& payment, std::function<void(int)> before = {}) {
    payment.setSleeper([this, before](qint64 ms) -> QCoro::Task<> {
      waits << ms;
      if (before) before(int(waits.size()));
      co_return;
    });
  }
  void answerPolls(const std::string& result) {
    service.setAnswer("/portal/queryPayResult",
                      sample::canned::envelope(200, R"({"result":")" + result + R"(","msg":"m"})"));
  }

  testing_support::ScopedFakeWeChatSdk wechat;
  testing_support::ScopedFakeAlipaySdk alipay;
  testing_support::ScopedFakeUrlOpener browser;
  QList<qint64> waits;
};

TEST_F(PaymentServiceTest, OnlyTheDirectSdkMethodsWhoseAppIsMissingAreLeftOut) {
  const QList<PaymentMethod> all = {method("ALIPAY"), method("ALIPAY", "WEB"), method("WX"), method("PAYPAL"),
                                    method("contact", "")};
  const struct {
    bool alipay, wechat, alipayThrows;
    QList<PaymentMethod> kept;
  } cases[] = {
      {true, true, false, all},
      {false, true, false, {all[1], all[2], all[3], all[4]}},
      {true, false, false, {all[0], all[1], all[3], all[4]}},
      {true, false, true, {all[1], all[3], all[4]}},
  };
  for (const auto& c : cases) {
    alipay->installed = c.alipay;
    alipay->throwOnInstalled = c.alipayThrows;
    wechat->installed = c.wechat;
    EXPECT_EQ(await(PaymentService::filterAvailableMethods(all)), c.kept);
  }
}

TEST_F(PaymentServiceTest, AnAlipayPaymentIsPolledUntilPaidThenTheBalanceIsRefreshedWithATipAtTheBottom) {
  const int before = balance();
  auto payment = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  recordWaits(*payment);
  await(payment->pay(method("ALIPAY"), QStringLiteral("r30")));

  ASSERT_EQ(alipay->orders.size(), 1);
  EXPECT_TRUE(alipay->orders.first().startsWith(QStringLiteral("app_id=sample")));
  EXPECT_TRUE(alipay->productions.first());
  // The sample service settles an order on its second question.
  EXPECT_EQ(polls(), 2u);
  EXPECT_EQ(waits, QList<qint64>({1000}));
  const auto asked = nlohmann::json::parse(service.requestsTo("/portal/queryPayResult").back().body);
  EXPECT_EQ(asked["receipt"], "receipt-" + asked["payOrderId"].get<std::string>());
  EXPECT_EQ(balance(), before + 3300);
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("提示"), QStringLiteral("充值成功")));
  EXPECT_EQ(platform::SnackBar::current(window.get())->options().position, platform::SnackPosition::bottom);
  EXPECT_TRUE(spinUntil([&] { return UserService::to().profile().balance == before + 3300; }));
}

// Two recharges of one option at once (two pages, a press while busy): the second sends
// nothing; once the first is over the option can be recharged again.
TEST_F(PaymentServiceTest, ASecondRechargeOfAnOptionUnderWaySendsNothing) {
  auto first = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  auto second = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  recordWaits(*first);
  recordWaits(*second);
  QCoro::Task<> running = first->pay(method("ALIPAY"), QStringLiteral("r30"));
  await(second->pay(method("ALIPAY"), QStringLiteral("r30")));
  await(std::move(running));
  EXPECT_EQ(service.requestsTo("/portal/preparePay").size(), 1u);
  EXPECT_EQ(alipay->orders.size(), 1);

  await(second->pay(method("ALIPAY"), QStringLiteral("r30")));
  EXPECT_EQ(service.requestsTo("/portal/preparePay").size(), 2u);
}

TEST_F(PaymentServiceTest, ACancelledAlipayPaymentIsNotPolledAndShowsNothing) {
  alipay->answer = {{QStringLiteral("resultStatus"), QStringLiteral("6001")}};
  auto payment = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  await(payment->pay(method("ALIPAY"), QStringLiteral("r6")));
  EXPECT_EQ(polls(), 0u);
  EXPECT_FALSE(testing_support::latestTip(window.get()));
}

TEST_F(PaymentServiceTest, TheSdkPollingWaitsOneTwoFiveAndFiveSecondsAndEndsFailedWhileThePaymentStaysOpen) {
  answerPolls("4");
  auto payment = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  recordWaits(*payment);
  EXPECT_FALSE(await(
      payment->pollingQueryPayAndTip("PO1", "ALIPAY", "DIRECT", payment->waits(), payment->tries(), std::nullopt)));
  EXPECT_EQ(polls(), 5u);
  EXPECT_EQ(waits, QList<qint64>({1000, 2000, 5000, 5000}));
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("提示"), QStringLiteral("支付失败")));
}

TEST_F(PaymentServiceTest, AClosedOrderEndsTheSdkPollingAtOnceButNotTheWebPolling) {
  answerPolls("1");
  auto sdk = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  recordWaits(*sdk);
  EXPECT_FALSE(await(sdk->pollingQueryPay("PO1", "WX", "DIRECT", sdk->waits(), sdk->tries(), std::nullopt)));
  EXPECT_EQ(polls(), 1u);

  service.clearLog();
  waits.clear();
  auto web = PaymentServiceFactory::getPaymentService(QStringLiteral("WEB"), &UserService::to());
  // Paid on the fourth question.
  recordWaits(*web, [this](int tryIndex) {
    if (tryIndex == 3) answerPolls("0");
  });
  EXPECT_TRUE(await(web->pollingQueryPay("PO1", "ALIPAY", "WEB", web->waits(), web->tries(), std::nullopt)));
  EXPECT_EQ(polls(), 4u);
  EXPECT_EQ(waits, QList<qint64>({2000, 3000, 3000}));
  EXPECT_EQ(PaymentService::waitBefore(web->waits(), 29), 3000);
}

TEST_F(PaymentServiceTest, APollThatCannotConnectIsFollowedByTheNextTryButABadStatusEndsThePolling) {
  answerPolls("4");
  auto web = PaymentServiceFactory::getPaymentService(QStringLiteral("WEB"), &UserService::to());
  // The third try finds the service closed; the fourth finds it paid.
  recordWaits(*web, [this](int tryIndex) {
    if (tryIndex == 2) service.setFault("api0", "", sample::FaultMode{sample::FaultKind::Refuse});
    if (tryIndex == 3) {
      service.clearFaults();
      answerPolls("0");
    }
  });
  EXPECT_TRUE(await(web->pollingQueryPay("PO1", "ALIPAY", "WEB", web->waits(), web->tries(), std::nullopt)));
  EXPECT_EQ(waits, QList<qint64>({2000, 3000, 3000}));

  service.setFault("api0", "/portal/queryPayResult", sample::FaultMode{sample::FaultKind::Status, 404});
  EXPECT_FALSE(await(web->pollingQueryPay("PO1", "ALIPAY", "WEB", web->waits(), web->tries(), std::nullopt)));
}

TEST_F(PaymentServiceTest, ABusinessErrorOfTheOrderShowsNoRechargeTipButATransportFailureDoes) {
  service.setAnswer("/portal/preparePay", sample::canned::code(500));
  await(PaymentServiceFactory::getPaymentService("DIRECT", &UserService::to())->pay(method("ALIPAY"), "r6"));
  EXPECT_NE(testing_support::latestTip(window.get()),
            std::pair(QStringLiteral("提示"), QStringLiteral("充值失败，请稍后重试或联系客服")));
  EXPECT_TRUE(alipay->orders.isEmpty());

  service.clearAnswers();
  service.setFault("api0", "/portal/preparePay", sample::FaultMode{sample::FaultKind::Reset});
  await(PaymentServiceFactory::getPaymentService("DIRECT", &UserService::to())->pay(method("ALIPAY"), "r6"));
  EXPECT_EQ(testing_support::latestTip(window.get()),
            std::pair(QStringLiteral("提示"), QStringLiteral("充值失败，请稍后重试或联系客服")));
}

TEST_F(PaymentServiceTest, AWeChatPaymentWaitsForTheSdkAnswerOfItsPrepayIdBeforePolling) {
  auto payment = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
  recordWaits(*payment);
  bool done = false;
  auto running = [](std::shared_ptr<PaymentService> p, bool* done) -> QCoro::Task<> {
    co_await p->pay(method("WX"), QStringLiteral("r6"));
    *done = true;
  }(payment, &done);
  ASSERT_TRUE(spinUntil([&] { return wechat->requests.size() == 1; }));
  EXPECT_EQ(polls(), 0u);
  EXPECT_FALSE(done);
  wechat->answer(wechat->requests.first().prepayId);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(polls(), 2u);
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("提示"), QStringLiteral("充值成功")));
}

// The approval happens in the browser: an order whose approval page went there is asked
// for once the page is left; one whose page was closed without it polls nothing.
TEST_F(PaymentServiceTest, LeavingThePayPalPageAsksForTheOutcomeOnlyOfAnOrderOpenedInTheBrowser) {
  for (const bool openedInBrowser : {false, true}) {
    SCOPED_TRACE(openedInBrowser ? "approval page opened" : "page closed without it");
    service.clearLog();
    const int before = balance();
    auto payment = PaymentServiceFactory::getPaymentService(PaymentMethod::kDirect, &UserService::to());
    recordWaits(*payment);
    bool done = false;
    auto running = [](std::shared_ptr<PaymentService> p, bool* done) -> QCoro::Task<> {
      co_await p->pay(method("PAYPAL", "DIRECT", true), QStringLiteral("r6"));
      *done = true;
    }(payment, &done);
    ASSERT_TRUE(spinUntil(
        [&] { return navigator->current() && navigator->current()->name() == QStringLiteral("PayPalWebViewPage"); }));
    QWidget* page = navigator->current()->page();
    EXPECT_EQ(page->findChild<QLabel*>()->text(), CheckoutPages::kPayPalTitle);
    if (openedInBrowser) {
      page->findChild<WebViewFallbackView*>()->openButton()->click();
      ASSERT_EQ(browser->opened.size(), 1);
      EXPECT_EQ(browser->opened.takeFirst().path(), QStringLiteral("/pay/approve"));
    }
    EXPECT_FALSE(done);
    page->findChild<QToolButton*>()->click();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    if (openedInBrowser) {
      EXPECT_EQ(balance(), before + 600);
      const auto asked = nlohmann::json::parse(service.requestsTo("/portal/queryPayResult").back().body);
      EXPECT_EQ(asked["receipt"], "PP-" + asked["payOrderId"].get<std::string>());
      EXPECT_EQ(testing_support::latestTip(window.get()),
                std::pair(QStringLiteral("提示"), QStringLiteral("充值成功")));
    } else {
      EXPECT_EQ(polls(), 0u);
      EXPECT_TRUE(service.requestsTo("/portal/getUserInfo").empty()) << "no profile refresh";
      EXPECT_EQ(balance(), before);
      EXPECT_FALSE(testing_support::latestTip(window.get())) << "no 支付失败 for a cancelled order";
    }
  }
}

TEST_F(PaymentServiceTest, TheWebCheckoutPollsOnByItselfAfterAMinuteWithThePageStillOpenAndOutlivesItsCaller) {
  platform::Clock::setScale(20);  // the minute in 3 s, request time-outs still well above a loopback answer
  const int before = balance();
  auto payment = PaymentServiceFactory::getPaymentService(QStringLiteral("WEB"), &UserService::to());
  recordWaits(*payment);
  std::weak_ptr<PaymentService> alive = payment;
  await(payment->pay(method("CARD", "WEB", true), QStringLiteral("r6")));
  // pay is over while the page still shows; the polling holds its service.
  EXPECT_EQ(navigator->current()->name(), QStringLiteral("EpayWebViewPage"));
  payment.reset();
  ASSERT_TRUE(spinUntil([&] { return alive.expired(); }));
  EXPECT_EQ(balance(), before + 600);
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("提示"), QStringLiteral("充值成功")));
  // Leaving the page afterwards changes nothing.
  const std::size_t asked = polls();
  navigator->pop();
  QCoreApplication::processEvents();
  EXPECT_EQ(polls(), asked);
}

}  // namespace
