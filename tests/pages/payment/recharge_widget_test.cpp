// The recharge page against the sample service: the methods this machine keeps in
// the server's order, the selection and the pay button, one payment per press
// with its busy overlay, and the face of a machine without any method.

#include "pages/payment/recharge_widget.h"
#include "canned.h"
#include "pages/mine/store_fixture.h"
#include "support/fake_store_sdks.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Covers the choice of the first selection: an unset recommend and a false one both count as not
// recommended, so "a" wins the first case by position. In the second case both "b" and "c" are
// recommended and the earlier one is taken.
TEST(RechargeModelTest, TheFirstRecommendedOfferIsSelectedElseTheFirst) {
  const auto offer = [](const char* id, std::optional<bool> recommend) {
    return RechargeOptionVO{.id = QString::fromLatin1(id), .amount = QStringLiteral("6"), .recommend = recommend};
  };
  const struct {
    QList<RechargeOptionVO> offers;
    QString selected;
  } cases[] = {
      {{offer("a", std::nullopt), offer("b", false)}, "a"},
      {{offer("a", false), offer("b", true), offer("c", true)}, "b"},
  };
  for (const auto& c : cases) {
    RechargeModel model;
    QueryTopUpInfoResponse info;
    info.options = c.offers;
    // The one method here is PAYPAL, and each offer costs 6, so the pay text is the same in both
    // cases whichever offer is selected.
    model.apply(info, {PaymentMethod{"PAYPAL", "PayPal", true, "DIRECT"}});
    EXPECT_EQ(model.selectedId, c.selected);
    EXPECT_EQ(model.payText(), QStringLiteral("立即充值 6"));
  }
  RechargeModel none;
  // Empty input must leave no selected method behind, so callers have to test selectedMethod
  // before they read through it.
  none.apply({}, {});
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(none.selectedMethod);
}

class RechargeWidgetTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn();
    window->show();
  }
  // Opens the page through goMe, as the app's navigation does, and returns it once its data is in.
  // Changes to the fakes or service filters have to be made before this call, because the method
  // list is built while loading. A time-out is recorded but not fatal here, since ASSERT macros
  // can't be used in a function that returns a value.
  RechargeWidget* open() {
    RechargeWidget::goMe(navigator);
    auto* page = qobject_cast<RechargeWidget*>(navigator->current()->page());
    EXPECT_TRUE(spinUntil([&] { return page->isLoaded(); }));
    return page;
  }
  // Keeps the model's order, so comparing the result checks the sequence as well as the members.
  QStringList methodTypes(const RechargeWidget* page) const {
    QStringList types;
    for (const PaymentMethod& m : page->model().methods) types << m.type;
    return types;
  }
  testing_support::ScopedFakeWeChatSdk wechat;
  testing_support::ScopedFakeAlipaySdk alipay;
};

TEST_F(RechargeWidgetTest, WithoutTheAlipayAndWeChatAppsOnlyPayPalIsListedAndSelectedWithoutAToggle) {
  alipay->installed = false;
  wechat->installed = false;
  RechargeWidget* page = open();
  EXPECT_EQ(methodTypes(page), QStringList({"PAYPAL"}));
  EXPECT_EQ(page->model().selectedMethod->type, QStringLiteral("PAYPAL"));
  // isVisibleTo asks whether the toggle would show if the page did, so the answer doesn't depend
  // on the page itself being on screen.
  EXPECT_FALSE(page->methodToggle()->isVisibleTo(page));
  EXPECT_EQ(page->model().selectedId, QStringLiteral("r30"));
  EXPECT_EQ(page->payButton()->text(), QStringLiteral("立即充值 30"));
  // No offer was picked before this, so r30 came from the model's own choice; picking r98 has to
  // change the button from 30 to 98 at once.
  page->selectOption(QStringLiteral("r98"));
  EXPECT_EQ(page->payButton()->text(), QStringLiteral("立即充值 98"));
}

TEST_F(RechargeWidgetTest, WithBothAppsTheKnownChannelsStayInTheServersOrderAndTheToggleFoldsThem) {
  RechargeWidget* page = open();
  EXPECT_EQ(methodTypes(page), QStringList({"ALIPAY", "WX", "PAYPAL"}));
  EXPECT_EQ(page->methodToggle()->text(), QStringLiteral("更换"));
  // The row exists even while folded, so it can be fetched here and asked about its visibility.
  EXPECT_FALSE(page->methodRow("WX")->isVisibleTo(page));
  page->methodToggle()->click();
  EXPECT_EQ(page->methodToggle()->text(), QStringLiteral("收起"));
  EXPECT_TRUE(page->methodRow("WX")->isVisibleTo(page));
  // Index 1 is WX in the order checked above. Choosing a method also folds the list again, which
  // is why the toggle's text goes back.
  page->selectMethod(page->model().methods[1]);
  EXPECT_EQ(page->methodToggle()->text(), QStringLiteral("更换"));
  EXPECT_EQ(page->model().selectedMethod->type, QStringLiteral("WX"));
}

TEST_F(RechargeWidgetTest, ASecondPressDuringAWebMethodsPaymentDoesNothingAndTheOverlayStaysUntilItEnds) {
  alipay->installed = false;
  wechat->installed = false;
  RechargeWidget* page = open();
  auto first = page->pay();
  // Both tasks are started before either is awaited, so the second press meets the first one still
  // in progress.
  auto second = page->pay();
  EXPECT_TRUE(page->isPaying());
  EXPECT_TRUE(page->isOverlayShown());
  ASSERT_TRUE(spinUntil([&] { return navigator->current()->name() == QStringLiteral("PayPalWebViewPage"); }));
  EXPECT_EQ(service.requestsTo("/portal/preparePay").size(), 1u);
  // Leaving the web page is what ends the payment. The pop has to come before the awaits, as the
  // first task waits for that page.
  navigator->pop();
  await(std::move(first));
  await(std::move(second));
  EXPECT_FALSE(page->isPaying());
  EXPECT_FALSE(page->isOverlayShown());
}

TEST_F(RechargeWidgetTest, TheContactMethodReadsContactSupportAndStartsNoPayment) {
  // The filter rewrites only the channels of the sample answer and leaves the rest as it was. Of
  // the two channels given, contact is kept and CARD is dropped.
  service.setFilter("/portal/queryTopUpInfo", [](const std::string& body) {
    auto answer = nlohmann::json::parse(body);
    answer["data"]["channels"] = nlohmann::json::array(
        {{{"name", "客服"}, {"type", "contact"}, {"aggrPayType", "CONTACT"}}, {{"name", "X"}, {"type", "CARD"}}});
    return answer.dump();
  });
  RechargeWidget* page = open();
  EXPECT_EQ(methodTypes(page), QStringList({"contact"}));
  EXPECT_EQ(page->payButton()->text(), QStringLiteral("联系客服"));
  await(page->pay());
  // Checked after pay() has run to its end, so a request sent late in the task would be seen as
  // well.
  EXPECT_TRUE(service.requestsTo("/portal/preparePay").empty());
}

TEST_F(RechargeWidgetTest, AMachineWithoutAnyMethodSaysSoInsteadOfStandingBlank) {
  service.setFilter("/portal/queryTopUpInfo", [](const std::string& body) {
    auto answer = nlohmann::json::parse(body);
    answer["data"]["channels"] =
        nlohmann::json::array({{{"name", "支付宝"}, {"type", "ALIPAY"}, {"aggrPayType", "DIRECT"}}});
    return answer.dump();
  });
  // ALIPAY is the only channel in the answer, so taking its app away leaves the list empty; the
  // WeChat fake can stay as it is.
  alipay->installed = false;
  RechargeWidget* page = open();
  EXPECT_TRUE(page->emptyLabel()->isVisibleTo(page));
  EXPECT_FALSE(page->payButton()->isVisibleTo(page));
}

}  // namespace
