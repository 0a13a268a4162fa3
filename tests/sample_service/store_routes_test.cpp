// The store: spending coins, recharging, membership, consumption records.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace ids = sample::ids;

namespace {

// Each test gets its own service and a signed-in user with 500 coins, so the sums below can be
// stated exactly.
class StoreRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = signIn();
  }
  // Returns the whole envelope, not just its data, because tests look at "code" for rejected
  // requests and at "data" for the outcome of a payment.
  json pay(const json& request, const std::string& who = "") {
    return envelope(post("/portal/payment", request, who.empty() ? token : who));
  }
  // Asks the service each time, so it shows what was really charged or credited.
  int balance() { return profile(token)["balance"].get<int>(); }
  // Ids are JSON values rather than strings so that a test can pass nullptr. Fields that a payment
  // type does not use are sent as null, not left out.
  json paymentRequest(const char* type, json bookId, json itemId, json positions = nullptr, json itemIds = nullptr) {
    return {{"type", type}, {"bookId", bookId}, {"itemId", itemId}, {"positions", positions}, {"itemIds", itemIds}};
  }
  json prepare(const std::string& option, const std::string& payType, const std::string& aggr) {
    return postData("/portal/preparePay", {{"id", option}, {"payType", payType}, {"aggrPayType", aggr}}, token);
  }
  // Sends the same payType and aggrPayType whatever the order was made with. The CARD order below
  // settles through it too, so the order id is what counts.
  json result(const json& orderId) {
    return postData("/portal/queryPayResult",
                    {{"payOrderId", orderId}, {"payType", "PAYPAL"}, {"receipt", ""}, {"aggrPayType", "DIRECT"}},
                    token);
  }
  std::string token;
};

}  // namespace

TEST_F(StoreRoutesTest, AnswersHaveTheTypesOfTheirRecords) {
  const json topUp = postData("/portal/queryTopUpInfo", nullptr, token);
  EXPECT_EQ(sample_test::typeErrors(topUp, {{"portrait", "text"},
                                            {"phoneNo", "text"},
                                            {"balance", "text"},
                                            {"options", json::array({json{{"id", "text"},
                                                                          {"amount", "text"},
                                                                          {"tips", "text"},
                                                                          {"saleTips", "text"},
                                                                          {"recommend", "boolean"},
                                                                          {"productId", "text"}}})},
                                            {"channels", json::array({json{{"name", "text"},
                                                                           {"sort", "integer"},
                                                                           {"type", "text"},
                                                                           {"ish5", "boolean"},
                                                                           {"aggrPayType", "text"}}})}}),
            std::vector<std::string>());
  EXPECT_EQ(topUp["balance"], "500");
  // Takes the payment methods from the answer itself, so each channel on offer must also be
  // accepted by preparePay.
  for (const json& channel : topUp["channels"]) {
    const json order = prepare("r6", channel["type"], channel["aggrPayType"]);
    EXPECT_EQ(sample_test::typeErrors(
                  order, {{"orderId", "text"}, {"alipayPayInfo", {{"orderInfo", "text"}}}, {"payInfo", "object"}}),
              std::vector<std::string>());
    // The keys of payInfo are left open, as the schema asks only for an object; what is required
    // is that the values are text.
    for (const auto& [key, value] : order["payInfo"].items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(sample_test::typeErrors(result(order["orderId"]), {{"result", "text"}, {"msg", "text"}}),
              std::vector<std::string>());
  }
  const json vip = postData("/portal/queryVipBuy", nullptr);
  EXPECT_EQ(sample_test::typeErrors(vip, {{"iosAudit", "boolean"},
                                          {"options", json::array({json{{"id", "text"},
                                                                        {"title", "text"},
                                                                        {"duration", "text"},
                                                                        {"amount", "integer"},
                                                                        {"saveTips", "text"},
                                                                        {"saleTips", "text"},
                                                                        {"recommend", "boolean"},
                                                                        {"depictDiamond", "text"},
                                                                        {"depictPrivilege", "text"}}})}}),
            std::vector<std::string>());
  const json orders = postData("/portal/queryOrderPage", {{"pageNum", "1"}, {"type", nullptr}}, token);
  const json order = {{"orderId", "text"},  {"orderTime", "text"}, {"type", "text"},
                      {"itemId", "text"},   {"bookId", "text"},    {"title", "text"},
                      {"imageUrl", "text"}, {"price", "text"},     {"vipBuy", "text"}};
  EXPECT_EQ(
      sample_test::typeErrors(orders, {{"pageNo", "text"}, {"totalPage", "text"}, {"list", json::array({order})}}),
      std::vector<std::string>());
  EXPECT_EQ(sample_test::typeErrors(pay(paymentRequest("1", "1001", "100104"))["data"],
                                    {{"result", "text"}, {"msg", "text"}}),
            std::vector<std::string>());
}

// The cases share one user and run in order, so the coins go 500, 480, 400, 390 and stay at 390
// for the chapter already owned. The whole novel then takes 200 and leaves 190.
TEST_F(StoreRoutesTest, EachKindOfPaymentBuysAndCharges) {
  struct Case {
    const char* what;
    json request;
    int cost;
    std::vector<std::pair<const char*, const char*>> unlocked;
  };
  const Case cases[] = {
      {"one chapter", paymentRequest("1", "2001", "200104"), 20, {{"2001", "200104"}}},
      {"a range by position",
       paymentRequest("4", "1001", "100104", json::array({3, 5})),
       80,
       {{"1001", "100104"}, {"1001", "100105"}}},
      {"chosen chapters",
       paymentRequest("5", "3001", nullptr, nullptr, json::array({"300103"})),
       10,
       {{"3001", "300103"}}},
      {"what is owned already costs nothing", paymentRequest("1", "1001", "100103"), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = balance();
    const json answer = pay(c.request);
    EXPECT_EQ(answer["code"], 200);
    EXPECT_EQ(answer["data"]["result"], "0");
    EXPECT_EQ(balance(), before - c.cost);
    // An icon of 2 marks a bought chapter. The other tests here show 3 for a locked one and 1 for
    // one that is free to members.
    for (const auto& [book, chapter] : c.unlocked) EXPECT_EQ(lockIcon(book, chapter, token), 2) << chapter;
  }
  // The whole novel: its last locked chapter comes with it.
  EXPECT_EQ(pay(paymentRequest("2", "2001", nullptr, nullptr, json::array()))["data"]["result"], "0");
  EXPECT_EQ(lockIcon("2001", "200105", token), 2);
  EXPECT_EQ(balance(), 500 - 20 - 80 - 10 - 200);
  // A range that runs backwards and an unknown payment type give 501, while a chapter that does
  // not exist gives 600.
  EXPECT_EQ(pay(paymentRequest("4", "1001", "100104", json::array({5, 3})))["code"], 501);
  EXPECT_EQ(pay(paymentRequest("1", "1001", "nope"))["code"], 600);
  EXPECT_EQ(pay(paymentRequest("9", "1001", "100104"))["code"], 501);
}

TEST_F(StoreRoutesTest, TooFewCoinsBuyNothing) {
  const std::string poor = signIn(ids::kPoorMobile, ids::kPoorPassword);
  // The range spans several chapters. The loop below checks that none of them was unlocked, so a
  // payment that cannot be met in full buys no part of it.
  const json answer = pay(paymentRequest("4", "1001", "100104", json::array({2, 5})), poor);
  EXPECT_EQ(answer["data"]["result"], "2");
  EXPECT_EQ(answer["data"]["msg"], "余额不足");
  for (const char* chapter : {"100103", "100104", "100105"}) EXPECT_EQ(lockIcon("1001", chapter, poor), 3);
  // Membership is paid from the same coins and fails with the same result.
  EXPECT_EQ(pay(paymentRequest("3", nullptr, "v30"), poor)["data"]["result"], "2");
}

TEST_F(StoreRoutesTest, RechargeOrdersSettleAndCreditTheirCoins) {
  const json order = prepare("r30", "CARD", "WEB");
  // The act of asking moves the order on: the first query answers "4" with no coins added, the
  // second settles it. The third must not credit again.
  EXPECT_EQ(result(order["orderId"])["result"], "4") << "not settled yet";
  EXPECT_EQ(balance(), 500);
  EXPECT_EQ(result(order["orderId"])["result"], "0");
  EXPECT_EQ(result(order["orderId"])["result"], "0");
  EXPECT_EQ(balance(), 500 + 3300) << "credited once";

  // The browser's checkout page settles at once; a cancelled one fails.
  const json paypal = prepare("r6", "PAYPAL", "DIRECT");
  const std::string approval = paypal["payInfo"]["approvalUrl"];
  ASSERT_EQ(approval.rfind(service.root("web"), 0), 0u);
  // The address starts with the web root, which ends in a slash. Cutting one character less than
  // the root's length keeps that slash, so the client gets a path such as "/pay".
  EXPECT_EQ(get(approval.substr(service.root("web").size() - 1), "", "web")->status, 200);
  // The visit to the checkout page has settled the order, so the first query already answers "0"
  // without the "4" seen above.
  EXPECT_EQ(result(paypal["orderId"])["result"], "0");
  const json cancelled = prepare("r6", "PAYPAL", "DIRECT");
  get("/pay/cancel?orderId=" + cancelled["orderId"].get<std::string>(), "", "web");
  EXPECT_EQ(result(cancelled["orderId"])["result"], "2");
  // The 3300 coins of r30 and the 600 of the one approved r6 order make 4400. The cancelled order
  // adds nothing.
  EXPECT_EQ(balance(), 500 + 3300 + 600);
  EXPECT_EQ(result("PO-none")["result"], "2");
  // CARD was accepted with WEB at the start of this test, so it is the pair of payType and
  // aggrPayType that is checked, not each value alone.
  EXPECT_EQ(envelope(post("/portal/preparePay", {{"id", "r6"}, {"payType", "CARD"}, {"aggrPayType", "DIRECT"}},
                          token))["code"],
            501)
      << "a method the channels do not offer";
}

TEST_F(StoreRoutesTest, MembershipMakesMemberChaptersFreeAndPricesLower) {
  EXPECT_EQ(lockIcon("1001", "100105", token), 3);
  const json answer = pay(paymentRequest("3", nullptr, "v30"));
  EXPECT_EQ(answer["data"]["result"], "0");
  const json user = profile(token);
  EXPECT_EQ(user["grade"], "2");
  EXPECT_FALSE(user["gradeExpTime"].get<std::string>().empty());
  // The membership took 300 of the 500 coins.
  EXPECT_EQ(user["balance"], 200);
  EXPECT_EQ(lockIcon("1001", "100105", token), 1) << "free for members";
  pay(paymentRequest("1", "1001", "100104"));
  // Chapter 100104 is not made free by membership but costs 32 coins, which leaves 168.
  EXPECT_EQ(balance(), 200 - 32) << "the member price";
}

TEST_F(StoreRoutesTest, ConsumptionRecordsListPurchasesNewestFirst) {
  pay(paymentRequest("1", "2001", "200104"));
  const json first = postData("/portal/queryOrderPage", {{"pageNum", "1"}, {"type", nullptr}}, token);
  // Four records are seeded and the purchase above adds the fifth, which must come first.
  ASSERT_EQ(first["list"].size(), 5u);
  EXPECT_EQ(first["list"][0]["itemId"], "200104");
  EXPECT_EQ(first["list"][0]["price"], "20");
  // The picture as a real server sends it: a whole address the client can fetch.
  const std::string picture = first["list"][0]["imageUrl"];
  EXPECT_EQ(picture, service.root("static") + "covers/2001.jpg");
  // Fetches the picture through the static listener, again keeping the slash that ends the root,
  // to show that the address leads to a real file.
  const httplib::Result fetched = get(picture.substr(service.root("static").size() - 1), "", "static");
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  EXPECT_EQ(first["pageNo"], "1");
  EXPECT_EQ(first["totalPage"], "1");
  // A page past the last one is an empty list and not an error.
  EXPECT_TRUE(postData("/portal/queryOrderPage", {{"pageNum", "2"}, {"type", nullptr}}, token)["list"].empty());
  // The same number sent as an integer is rejected with 501, though "1" as text was accepted
  // above.
  EXPECT_EQ(envelope(post("/portal/queryOrderPage", {{"pageNum", 1}}, token))["code"], 501)
      << "the page number is text";
}
