/*
 * Pins how the store records are decoded from the server's JSON, written back and printed as debug
 * text. The response tests parse a literal with json(), decode it with fromJson() and check single
 * fields, then compare written() and toString() with exact strings, so key order and the way an
 * empty field is spelled both count. Inputs that must be refused go through runCases(), which
 * compares the path and reason of the fault. Requests travel outward only: fields are set in code
 * and toJson() is compared with the expected body. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "data/entities/store_orders.h"
#include "data/entities/store_payment.h"
#include "data/entities/store_recharge.h"
#include "entity_testing.h"

using namespace entity_testing;

TEST(QueryTopUpInfoResponse, DecodesPackagesAndChannels) {
  const QueryTopUpInfoResponse info = QueryTopUpInfoResponse::fromJson(json(R"({"portrait": "p", "phoneNo": "138",
      "balance": "120",
      "options": [{"id": "o1", "amount": "6.00", "tips": "60漫币", "saleTips": "送10", "recommend": true,
                   "productId": "coin60"}, null],
      "channels": [{"name": "支付宝", "sort": 1, "type": "ALIPAY", "aggrPayType": "DIRECT"},
                   {"name": "网页", "sort": 2, "type": "WX", "ish5": true, "aggrPayType": "H5"}]})"))
                                          .value();
  // The balance stays the text the server sent. The last case of this test shows the other side:
  // the number 120 is refused, not converted.
  EXPECT_EQ(info.balance, QStringLiteral("120"));
  ASSERT_EQ(info.options.size(), 2);
  // A null inside options becomes a record with empty fields and keeps its place, so two elements
  // in give two elements out. The channels list is stricter: there a null fails the whole
  // response, as the first case below shows.
  EXPECT_EQ(info.options[1], RechargeOptionVO{});
  ASSERT_EQ(info.channels.size(), 2);
  // The first channel has no ish5 key, yet the field reads as false and not as empty.
  EXPECT_FALSE(info.channels[0].ish5);
  EXPECT_TRUE(info.channels[1].ish5);

  // The written form names ish5 although the input left it out, so a decoded channel does not
  // always reproduce the server's text. That is why the round trip below compares records and not
  // strings.
  EXPECT_EQ(written(info.channels[0].toJson()),
            R"({"name":"支付宝","sort":1,"type":"ALIPAY","ish5":false,"aggrPayType":"DIRECT"})");
  EXPECT_EQ(QueryTopUpInfoResponse::fromJson(json(written(info.toJson()))).value(), info);
  // In this text each field is followed by a comma and a space, the last one too, which gives the
  // ", ]" endings. Empty fields print as null, and channels is not printed even though it holds
  // two entries.
  EXPECT_EQ(info.toString(),
            QStringLiteral("QueryTopUpInfoResponse[portrait=p, phoneNo=138, balance=120, options=[RechargeOptionVO["
                           "id=o1, amount=6.00, tips=60漫币, saleTips=送10, recommend=true, productId=coin60, ], "
                           "RechargeOptionVO[id=null, amount=null, tips=null, saleTips=null, recommend=null, "
                           "productId=null, ]], ]"));

  // Both inputs leave out the other keys of the response. The fault must name the bad key alone,
  // which also shows that a missing key is not a failure here.
  runCases({
      {"a null channel fails the page", outcomeOf<QueryTopUpInfoResponse>(), R"({"channels": [null]})",
       "fails at channels[0]: expected object, found null"},
      {"a balance sent as a number fails", outcomeOf<QueryTopUpInfoResponse>(), R"({"balance": 120})",
       "fails at balance: expected text, found integer"},
  });
}

// payInfo has no fixed fields: it maps whatever keys the server sends to texts. A value of another
// type is refused, even a number such as the timestamp.
TEST(PreparePayResponse, PayInfoHoldsTextsOnly) {
  const PreparePayResponse order = PreparePayResponse::fromJson(json(R"({"orderId": "ord1",
      "payInfo": {"prepayid": "wx1", "timestamp": "1700000000", "sign": "s"}})"))
                                       .value();
  EXPECT_EQ(order.payInfo.value("prepayid"), QStringLiteral("wx1"));
  // The answer has no alipayPayInfo key, and the nested record then equals a default one.
  EXPECT_EQ(order.alipayPayInfo, AlipayPayInfoVO{});
  EXPECT_EQ(PreparePayResponse::fromJson(json(written(order.toJson()))).value(), order);
  // An empty order still writes its nested parts: alipayPayInfo as an object whose field is null,
  // and payInfo as an empty object. Only orderId itself becomes null.
  EXPECT_EQ(written(PreparePayResponse{}.toJson()),
            R"({"orderId":null,"alipayPayInfo":{"orderInfo":null},"payInfo":{}})");
  // The entries of payInfo print sorted by key: sign comes before timestamp although the input has
  // them the other way round.
  EXPECT_EQ(order.toString(),
            QStringLiteral("PreparePayResponse[orderId=ord1, alipayPayInfo=AlipayPayInfoVO[orderInfo=null, ], "
                           "payInfo={prepayid: wx1, sign: s, timestamp: 1700000000}, ]"));

  // A fault inside the map is reported like one in a nested record, with the map's key after a
  // dot: payInfo.timestamp.
  runCases({
      {"no payInfo", outcomeOf<PreparePayResponse>(), R"({"orderId": "o"})", "ok"},
      {"a number in payInfo", outcomeOf<PreparePayResponse>(), R"({"payInfo": {"timestamp": 1700000000}})",
       "fails at payInfo.timestamp: expected text, found integer"},
      {"Alipay order", outcomeOf<PreparePayResponse>(), R"({"alipayPayInfo": {"orderInfo": 5}})",
       "fails at alipayPayInfo.orderInfo: expected text, found integer"},
  });
}

TEST(StoreAnswers, ResultsStayTexts) {
  const PaymentResponse bought = PaymentResponse::fromJson(json(R"({"result": "3", "msg": "ok"})")).value();
  EXPECT_EQ(bought.result, QStringLiteral("3"));
  EXPECT_EQ(written(bought.toJson()), R"({"result":"3","msg":"ok"})");
  EXPECT_EQ(bought.toString(), QStringLiteral("PaymentResponse[result=3, msg=ok, ]"));
  // A JSON null in place of the whole answer decodes to a record with empty fields instead of
  // failing, so a caller sees a missing result and no decode error.
  const ChargeResultResponse pending = ChargeResultResponse::fromJson(json("null")).value();
  EXPECT_EQ(pending.toString(), QStringLiteral("ChargeResultResponse[result=null, msg=null, ]"));
  EXPECT_EQ(written(pending.toJson()), R"({"result":null,"msg":null})");

  const QueryVipBuyRespones offers = QueryVipBuyRespones::fromJson(json(R"({"iosAudit": false, "options": [
      {"id": "v1", "title": "月卡", "duration": "30", "amount": 300, "saveTips": "省", "saleTips": "惠",
       "recommend": true, "depictDiamond": "d", "depictPrivilege": "p"}]})"))
                                         .value();
  ASSERT_EQ(offers.options.size(), 1);
  // The amount of a membership offer is an integer, whereas the amount of a recharge option above
  // is a text such as "6.00". The two cannot share a decoder.
  EXPECT_EQ(offers.options[0].amount, 300);

  const QueryOrderPageResponse orders = QueryOrderPageResponse::fromJson(json(R"({"pageNo": "1", "totalPage": "3",
      "list": [{"orderId": "o", "orderTime": "2024-01-02 03:04", "type": "1", "itemId": "c", "bookId": "b",
                "title": "t", "imageUrl": "", "price": "5", "vipBuy": "0"}]})"))
                                            .value();
  ASSERT_EQ(orders.list.size(), 1);
  // An empty imageUrl must stay an empty text. Turning it into null would change both this form
  // and the debug text below, where nothing follows "imageUrl=".
  EXPECT_EQ(written(orders.list[0].toJson()),
            R"({"orderId":"o","orderTime":"2024-01-02 03:04","type":"1","itemId":"c","bookId":"b","title":"t",)"
            R"("imageUrl":"","price":"5","vipBuy":"0"})");
  EXPECT_EQ(orders.toString(),
            QStringLiteral("QueryOrderPageResponse[pageNo=1, totalPage=3, list=[OrderItemVO[orderId=o, "
                           "orderTime=2024-01-02 03:04, type=1, itemId=c, bookId=b, title=t, imageUrl=, price=5, "
                           "vipBuy=0, ]], ]"));
}

// The type decides which of the other fields a request fills. Fields it does not use are still
// written, as null, so each body carries the same five keys in the same order.
TEST(WritingForms, StoreRequests) {
  PaymentRequest chapter;
  chapter.type = PaymentType::chapter;
  chapter.bookId = QStringLiteral("b");
  chapter.itemId = QStringLiteral("c1");

  PaymentRequest range;  // chapters 3 to 5
  range.type = PaymentType::range;
  range.bookId = QStringLiteral("b");
  range.itemId = QStringLiteral("c3");
  // For chapters 3 to 5 the pair is 2 and 5: one less than the first number, then the last number
  // itself. Read as zero-based positions with an open end, that covers 2, 3 and 4. itemId names
  // the first chapter of the range.
  range.positions = QList<qint64>{2, 5};

  PaymentRequest membership;
  membership.type = PaymentType::membership;
  membership.itemId = QStringLiteral("v1");

  PaymentRequest wholeBook;
  wholeBook.type = PaymentType::book;
  wholeBook.bookId = QStringLiteral("b");
  // An empty list is not the same as no list: this one is written as [], while the requests that
  // never set itemIds write null.
  wholeBook.itemIds = QStringList{};

  PaymentRequest chosen;
  chosen.type = PaymentType::chosenChapters;
  chosen.bookId = QStringLiteral("b");
  chosen.itemIds = QStringList{"c1", "c4"};

  // The forms are built while this table is initialised, so each request must be filled in
  // completely above it; a later change would not reach the comparison.
  struct Case {
    const char* name;
    wire::Json form;
    const char* text;
  } cases[] = {
      {"one chapter", chapter.toJson(), R"({"type":"1","bookId":"b","itemId":"c1","positions":null,"itemIds":null})"},
      {"a range", range.toJson(), R"({"type":"4","bookId":"b","itemId":"c3","positions":[2,5],"itemIds":null})"},
      {"membership", membership.toJson(),
       R"({"type":"3","bookId":null,"itemId":"v1","positions":null,"itemIds":null})"},
      {"whole book from the download page", wholeBook.toJson(),
       R"({"type":"2","bookId":"b","itemId":null,"positions":null,"itemIds":[]})"},
      {"chosen chapters", chosen.toJson(),
       R"({"type":"5","bookId":"b","itemId":null,"positions":null,"itemIds":["c1","c4"]})"},
      {"recharge order",
       PreparePayRequest{QStringLiteral("o1"), QStringLiteral("WX"), QStringLiteral("DIRECT")}.toJson(),
       R"({"id":"o1","payType":"WX","aggrPayType":"DIRECT"})"},
      {"recharge result",
       ChargeResultRequest{QStringLiteral("ord1"), QStringLiteral("ALIPAY"), std::nullopt, QStringLiteral("DIRECT")}
           .toJson(),
       R"({"payOrderId":"ord1","payType":"ALIPAY","receipt":null,"aggrPayType":"DIRECT"})"},
      {"orders page 2", QueryOrderPageRequest{QStringLiteral("2")}.toJson(), R"({"pageNum":"2","type":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.form), c.text) << c.name;

  // The debug text leaves positions out, while an itemIds that was never set is still shown as
  // null.
  EXPECT_EQ(chosen.toString(), QStringLiteral("PaymentRequest[type=5, bookId=b, itemId=null, itemIds=[c1, c4], ]"));
  EXPECT_EQ(membership.toString(), QStringLiteral("PaymentRequest[type=3, bookId=null, itemId=v1, itemIds=null, ]"));
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
  // without them the commas of the initialiser would split the macro's arguments.
  EXPECT_EQ((PreparePayRequest{QStringLiteral("o1"), QStringLiteral("WX"), std::nullopt}.toString()),
            QStringLiteral("PreparePayRequest[id=o1, payType=WX, aggrPayType=null, ]"));
  EXPECT_EQ(
      (ChargeResultRequest{QStringLiteral("ord1"), QStringLiteral("WX"), QStringLiteral("r"), QStringLiteral("H5")}
           .toString()),
      QStringLiteral("ChargeResultRequest[payOrderId=ord1, payType=WX, receipt=r, aggrPayType=H5, ]"));
}
