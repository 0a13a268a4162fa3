// One table of cases per decoding rule, over records that stand for the others.

#include <gtest/gtest.h>

#include "data/entities/book_detail.h"
#include "data/entities/catalogue_filters.h"
#include "data/entities/catalogue_queries.h"
#include "data/entities/check_update_response.h"
#include "data/entities/class_page.h"
#include "data/entities/comment_entities.h"
#include "data/entities/language.h"
#include "data/entities/login_entities.h"
#include "data/entities/message_entities.h"
#include "data/entities/obtaining_resources.h"
#include "data/entities/page_config.h"
#include "data/entities/response_info.h"
#include "data/entities/store_orders.h"
#include "data/entities/store_payment.h"
#include "data/entities/store_recharge.h"
#include "entity_testing.h"

using namespace entity_testing;

// Accepts one well-formed input for each of several records. The outcome "ok" says only that
// decoding succeeded; whether a value reached the right field has to be checked on the decoded
// record itself.
TEST(DecodingRules, RightTypesDecode) {
  // A row holds a label, the decoder for one record type, the JSON text and the expected outcome
  // as text. Types are checked but ranges are not, as the chapter price of -3 shows, and the
  // envelope's data takes a list of mixed types.
  runCases({
      {"envelope", outcomeOf<ResponseInfo>(), R"({"code": 200, "message": "m", "data": [1, "x", null]})", "ok"},
      {"card", outcomeOf<ClassPage>(),
       R"({"id": "9", "cover": "c", "bookId": "b", "title": "t", "styleName": "s", "updateTo": "u",
           "bookStatus": "1", "bookType": "2", "recommendation": "r", "styles": [{"key": "k", "value": "v"}]})",
       "ok"},
      {"chapter", outcomeOf<ChapterInfo>(), R"({"sort": 1, "ifFree": 0, "price": -3, "lockIconStatus": 3})", "ok"},
      {"file", outcomeOf<ObtainingResourcesResponse>(), R"({"url": "u", "width": 10, "height": 20, "encType": 1})",
       "ok"},
      {"hot words", outcomeOf<HotWordResponse>(), R"({"hotWords": ["a", "b"]})", "ok"},
      {"membership offers", outcomeOf<QueryVipBuyRespones>(),
       R"({"iosAudit": true, "options": [{"id": "v", "amount": 300, "recommend": false}]})", "ok"},
      {"sign-in", outcomeOf<LoginResponse>(), R"({"result": "0", "isNewUser": false, "qvUser": {"id": 1}})", "ok"},
  });
}

// One value of the wrong type rejects the whole record, however deep it sits; the field is not
// quietly left empty. No conversion is tried either, so "200" is not read as 200 and 1 is not read
// as true.
TEST(DecodingRules, WrongTypesFailTheWholeRecord) {
  // The outcome names the path to the bad value, with dots between keys and indices counted from
  // 0: in ["a", 2] the culprit is styles[1]. When the top-level value itself is wrong there is no
  // path, and the text starts with "fails:". Keys whose values are not kept are checked as well,
  // so dropping such a key from a decoder changes which inputs are accepted. In the deep
  // configuration row the null callParam passes, and sort is what fails.
  runCases({
      {"text where an integer is listed", outcomeOf<ResponseInfo>(), R"({"code": "200"})",
       "fails at code: expected integer, found text"},
      {"number where text is listed", outcomeOf<ClassPage>(), R"({"bookType": 1})",
       "fails at bookType: expected text, found integer"},
      {"boolean where an integer is listed", outcomeOf<ChapterInfo>(), R"({"sort": true})",
       "fails at sort: expected integer, found boolean"},
      {"object where a list is listed", outcomeOf<BookDetailResponse>(), R"({"chapterInfos": {}})",
       "fails at chapterInfos: expected list, found object"},
      {"list where an object is listed", outcomeOf<ResponseInfo>(), R"([])", "fails: expected object, found list"},
      {"number among texts", outcomeOf<BookDetailResponse>(), R"({"styles": ["a", 2]})",
       "fails at styles[1]: expected text, found integer"},
      {"a key read but not kept is still checked", outcomeOf<ClassPage>(), R"({"id": 9})",
       "fails at id: expected text, found integer"},
      {"not kept, checked inside its list", outcomeOf<ClassPage>(), R"({"styles": [{"key": 1}]})",
       "fails at styles[0].key: expected text, found integer"},
      {"text where an integer is listed, deep in the configuration", outcomeOf<PageConfigResponse>(),
       R"({"vwPageVOS": [{"vwChannelVOS": [{"subjects": [{"callParam": null, "sort": "2"}]}]}]})",
       "fails at vwPageVOS[0].vwChannelVOS[0].subjects[0].sort: expected integer, found text"},
      {"a text table that is no object", outcomeOf<LanguageResponse>(), R"({"info": ["x"]})",
       "fails at info: expected object, found list"},
      {"a key read but not kept, on the update answer", outcomeOf<CheckUpdateResponse>(), R"({"promptInterval": "3"})",
       "fails at promptInterval: expected integer, found text"},
      {"number where a boolean is listed", outcomeOf<LoginResponse>(), R"({"isNewUser": 1})",
       "fails at isNewUser: expected boolean, found integer"},
      {"text where an object is listed", outcomeOf<LoginResponse>(), R"({"qvUser": "u"})",
       "fails at qvUser: expected object, found text"},
      {"text where a boolean is listed", outcomeOf<RechargeChannelVO>(), R"({"ish5": "true"})",
       "fails at ish5: expected boolean, found text"},
      {"amounts of the store are texts", outcomeOf<OrderItemVO>(), R"({"price": 5})",
       "fails at price: expected text, found integer"},
      {"any type is taken as it is", outcomeOf<ResponseInfo>(), R"({"code": 1, "data": "text"})", "ok"},
  });
}

// The spelling in the JSON decides, not the numeric value: 200.0 and 1e2 are whole numbers but
// count as reals, so an integer field refuses them.
TEST(DecodingRules, IntegersAndRealsAreNeverTakenForEachOther) {
  // The last row uses 18446744073709551615, which is 2^64 - 1 and lies above the signed 64-bit
  // maximum of 9223372036854775807. It is still an integer by its spelling, so it gets the range
  // message and not the one about types. A minus sign alone does no harm, as the row with -4
  // shows.
  runCases({
      {"real where an integer is listed", outcomeOf<ResponseInfo>(), R"({"code": 200.0})",
       "fails at code: expected integer, found real"},
      {"fractional", outcomeOf<ChapterInfo>(), R"({"size": 1.5})", "fails at size: expected integer, found real"},
      {"exponent", outcomeOf<StyleType>(), R"({"styleNo": 1e2})", "fails at styleNo: expected integer, found real"},
      {"real comment id", outcomeOf<CommentsResponse>(), R"({"list": [{"commentId": 11.0}]})",
       "fails at list[0].commentId: expected integer, found real"},
      {"real price", outcomeOf<QueryVipBuyRespones>(), R"({"options": [{"amount": 3.5}]})",
       "fails at options[0].amount: expected integer, found real"},
      {"negative integer", outcomeOf<StyleType>(), R"({"styleNo": -4})", "ok"},
      {"beyond 64 bits", outcomeOf<ChapterInfo>(), R"({"size": 18446744073709551615})",
       "fails at size: integer out of range"},
  });
}

// An optional key may be missing or null with the same result. A required key fails in both cases
// but with different messages, so a caller can tell "required key missing" from a null that was
// really sent.
TEST(DecodingRules, AbsentKeysLeaveFieldsEmptyUnlessRequired) {
  // For chapter files only width and height are required: the row with just those two succeeds,
  // while the row that has the other keys but no width fails. A size of 0 counts as present.
  // hotWords is a required list, so null is refused there instead of becoming an empty list.
  runCases({
      {"envelope with a code only", outcomeOf<ResponseInfo>(), R"({"code": 200})", "ok"},
      {"null counts as absent", outcomeOf<ClassPage>(), R"({"bookType": null, "styles": null})", "ok"},
      {"required width missing", outcomeOf<ObtainingResourcesResponse>(),
       R"({"url": "u", "sort": 1, "height": 5, "fileName": "f", "encType": 0, "size": 1, "mediaType": 0})",
       "fails at width: required key missing"},
      {"required height null", outcomeOf<ObtainingResourcesResponse>(), R"({"width": 0, "height": null})",
       "fails at height: expected integer, found null"},
      {"required sizes of 0", outcomeOf<ObtainingResourcesResponse>(), R"({"width": 0, "height": 0})", "ok"},
      {"required list missing", outcomeOf<HotWordResponse>(), R"({})", "fails at hotWords: required key missing"},
      {"required list null", outcomeOf<HotWordResponse>(), R"({"hotWords": null})",
       "fails at hotWords: expected list, found null"},
  });

  // The rows above cannot show what an accepted record holds, so one is opened here. The code is
  // filled in and message has no value.
  const ResponseInfo info = ResponseInfo::fromJson(json(R"({"code": 200})")).value();
  EXPECT_EQ(info.code, 200);
  EXPECT_FALSE(info.message.has_value());
  // data is a JSON value, not an optional, so an absent key shows up as JSON null. A data key sent
  // as null therefore looks the same as one that was not sent.
  EXPECT_TRUE(info.data.is_null());
}

// A JSON null in place of the whole object is either refused or turned into an empty record, and
// each type settles this for itself. Related records can differ: the recharge page accepts null
// while payment refuses it. The expectation for a new type cannot be inferred from its neighbours.
TEST(DecodingRules, AbsentObjectsFollowEachRecordsPolicy) {
  // Accepting null does not mean accepting anything that is not an object: book detail passes with
  // null in one row and fails with a text in the last.
  runCases({
      {"envelope", outcomeOf<ResponseInfo>(), "null", "fails: expected object, found null"},
      {"chapter file", outcomeOf<ObtainingResourcesResponse>(), "null", "fails: expected object, found null"},
      {"hot words", outcomeOf<HotWordResponse>(), "null", "fails: expected object, found null"},
      {"card", outcomeOf<ClassPage>(), "null", "ok"},
      {"page of cards", outcomeOf<ClassPageResponse>(), "null", "ok"},
      {"book detail", outcomeOf<BookDetailResponse>(), "null", "ok"},
      {"filters", outcomeOf<AllLableResponse>(), "null", "ok"},
      {"history", outcomeOf<HistoryBookChapterResponse>(), "null", "ok"},
      {"page configuration", outcomeOf<PageConfigResponse>(), "null", "ok"},
      {"payment", outcomeOf<PaymentResponse>(), "null", "fails: expected object, found null"},
      {"membership offers", outcomeOf<QueryVipBuyRespones>(), "null", "fails: expected object, found null"},
      {"orders", outcomeOf<QueryOrderPageResponse>(), "null", "fails: expected object, found null"},
      {"recharge page", outcomeOf<QueryTopUpInfoResponse>(), "null", "ok"},
      {"recharge order", outcomeOf<PreparePayResponse>(), "null", "ok"},
      {"recharge result", outcomeOf<ChargeResultResponse>(), "null", "ok"},
      {"comments", outcomeOf<CommentsResponse>(), "null", "fails: expected object, found null"},
      {"paragraph counts", outcomeOf<CountCommentsSectionResponse>(), "null", "fails: expected object, found null"},
      {"profile", outcomeOf<QvUser>(), "null", "ok"},
      {"message pull", outcomeOf<PullMessageResponse>(), "null", "ok"},
      {"page settings", outcomeOf<MyPageConfig>(), "null", "ok"},
      {"update answer", outcomeOf<CheckUpdateResponse>(), "null", "fails: expected object, found null"},
      {"language", outcomeOf<LanguageResponse>(), "null", "fails: expected object, found null"},
      {"a text is no object", outcomeOf<BookDetailResponse>(), R"("x")", "fails: expected object, found text"},
  });
  // "ok" would also cover a partly filled record, so this compares the result with a default-built
  // one.
  const BookDetailResponse empty = BookDetailResponse::fromJson(json("null")).value();
  EXPECT_EQ(empty, BookDetailResponse{});
  EXPECT_TRUE(empty.chapterInfos.isEmpty());
}

// For a list that is not required, null means no elements, both at the top level and under a key
// inside a record. Only null gets this treatment: an object where a list belongs still fails.
TEST(DecodingRules, NullAndMissingListsGiveEmptyLists) {
  // List rows also state the number of elements, which separates an empty result from one that
  // holds empty records.
  runCases({
      {"null list", listOutcomeOf<ClassPage>(), "null", "ok, 0 elements"},
      {"empty list", listOutcomeOf<ChapterInfo>(), "[]", "ok, 0 elements"},
      {"null channel list", outcomeOf<PageConfigResponse>(), R"({"vwPageVOS": [{"vwChannelVOS": null}]})", "ok"},
      {"menus", listOutcomeOf<Menu>(), "null", "ok, 0 elements"},
      {"order records", outcomeOf<QueryOrderPageResponse>(), R"({"list": null})", "ok"},
      {"null replies", outcomeOf<CommentsResponse>(), R"({"list": [{"replies": null}]})", "ok"},
      {"no list", listOutcomeOf<Dict>(), "{}", "fails: expected list, found object"},
  });
  // One input covers both ways a list can be absent: chapterInfos is sent as null and styles2 is
  // not sent at all. Callers can loop over either without testing for presence first.
  const BookDetailResponse book = BookDetailResponse::fromJson(json(R"({"chapterInfos": null})")).value();
  EXPECT_TRUE(book.chapterInfos.isEmpty());
  EXPECT_TRUE(book.styles2.isEmpty());
  EXPECT_TRUE(ClassPageResponse::fromJson(json("{}"))->list.isEmpty());
}

// Whether null is allowed inside a list depends on the element type, not on the list. Types that
// accept it give an empty record that keeps its place; for the others a single null fails the
// whole list, and the index is reported.
TEST(DecodingRules, NullElementsAreEmptyRecordsOnlyWhereTheElementAcceptsThem) {
  // The two levels of the configuration differ: a null page is accepted, yet a null channel inside
  // a page fails everything above it. In the page of cards the two good elements do not survive
  // the bad third one, reported as list[2], so a caller gets no partial list. Menu elements are
  // counted even when null, which gives 2 for that row. Tolerating null does not extend to other
  // types: a list in place of a card still fails.
  runCases({
      {"cards", listOutcomeOf<ClassPage>(), R"([{"bookId": "1"}, null])", "ok, 2 elements"},
      {"chapters", listOutcomeOf<ChapterInfo>(), "[null]", "ok, 1 elements"},
      {"tags", listOutcomeOf<StyleType>(), "[null, {}]", "ok, 2 elements"},
      {"filters", listOutcomeOf<Dict>(), "[null]", "ok, 1 elements"},
      {"chapter files", listOutcomeOf<ObtainingResourcesResponse>(), R"([{"width": 1, "height": 1}, null])",
       "fails at [1]: expected object, found null"},
      {"a null page is an empty page", outcomeOf<PageConfigResponse>(), R"({"vwPageVOS": [null]})", "ok"},
      {"a null channel fails the configuration", outcomeOf<PageConfigResponse>(),
       R"({"vwPageVOS": [{"vwChannelVOS": [null]}]})",
       "fails at vwPageVOS[0].vwChannelVOS[0]: expected object, found null"},
      {"banners", listOutcomeOf<Banner>(), "[null]", "fails at [0]: expected object, found null"},
      {"menus keep nothing", listOutcomeOf<Menu>(), R"([null, {"url": "u", "nodeType": 1}])", "ok, 2 elements"},
      {"languages", listOutcomeOf<LanguageResponse>(), "[null]", "fails at [0]: expected object, found null"},
      {"threads", listOutcomeOf<MessageSubject>(), "[null]", "ok, 1 elements"},
      {"messages", listOutcomeOf<MessageBody>(), "[null]", "ok, 1 elements"},
      {"comments", listOutcomeOf<QvCommentVO>(), "[null]", "fails at [0]: expected object, found null"},
      {"paragraph counts", listOutcomeOf<CountCommentsSectionVO>(), "[null]",
       "fails at [0]: expected object, found null"},
      {"coin packages", listOutcomeOf<RechargeOptionVO>(), "[null]", "ok, 1 elements"},
      {"order records", listOutcomeOf<OrderItemVO>(), "[null]", "fails at [0]: expected object, found null"},
      {"membership offers", listOutcomeOf<VipBuyOptionVO>(), "[null]", "fails at [0]: expected object, found null"},
      {"a bad element fails the page", outcomeOf<ClassPageResponse>(), R"({"list": [{}, {}, {"bookType": 1}]})",
       "fails at list[2].bookType: expected text, found integer"},
      {"an element that is no object", listOutcomeOf<ClassPage>(), R"([[]])",
       "fails at [0]: expected object, found list"},
  });
  // The null comes first here so that a decoder which skipped it would be noticed: the card with
  // bookId 7 has to be found at index 1, not 0.
  const ClassPageResponse page = ClassPageResponse::fromJson(json(R"({"list": [null, {"bookId": "7"}]})")).value();
  // Fatal, since the next two checks index both elements.
  ASSERT_EQ(page.list.size(), 2);
  EXPECT_EQ(page.list[0], ClassPage{});
  EXPECT_EQ(page.list[1].bookId, QStringLiteral("7"));
}
