// The endpoints that only send a request and read its answer: what goes on the
// wire (method, path, query or body, tips), what comes back from the sample
// catalogue, and how answers without the promised data are handled.

#include "data/repositories/collection_repository.h"
#include "data/repositories/comment_repository.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/i18n_repository.h"
#include "data/repositories/payment_repository.h"
#include "data/repositories/recharge.h"
#include "data/repositories/recomment_repository.h"
#include "data/repositories/search_repository.h"
#include "data/repositories/site_message_repository.h"
#include "data/repositories/user_repository.h"
#include "repository_fixture.h"
#include "support/qt_text.h"

using namespace repo_testing;

namespace {

using testing_support::q;

// The kinds of failure for which a request allows a tip to be shown to the user; tipsOf turns them
// into the entities that an error event carries.
enum class Tips { none, transport, transportAndBusiness };

// The result is compared as a list, so the order matters: transport errors come before business
// errors. The last return is reached just for a value outside the enumerators, since the switch
// has no default.
QList<ErrorEntity> tipsOf(Tips tips) {
  switch (tips) {
    case Tips::none:
      return {};
    case Tips::transport:
      return {HttpError::all()};
    case Tips::transportAndBusiness:
      return {HttpError::all(), CommonError::all()};
  }
  return {};
}

// One expected request. The call is a function that starts the operation when it is invoked, so
// building the table sends nothing and a test can prepare the service before each row. Query and
// body hold the exact text, and at least one of them is empty in every row.
struct Wire {
  const char* name;
  Call call;
  std::string method;
  std::string path;
  std::string query;  // GET
  std::string body;   // POST; "" for none
  Tips tips;
};

// Bodies are compared as text, so the order of keys and the explicit nulls are part of the check.
// Chinese text stands unescaped in a body but is percent-encoded as UTF-8 in a query, where a
// space becomes a plus: see the suggestion row. For preparePay and queryPayResult the first
// argument is sent last, as aggrPayType. A new endpoint needs a row here to be covered by both the
// wire test and the transport failure test.
std::vector<Wire> wireTable() {
  return {
      {"getUserInfo", [] { return settle(UserRepository::getUserInfo()); }, "POST", "/portal/getUserInfo", "", "",
       Tips::none},
      {"getMobileCode", [] { return settle(UserRepository::getMobileCode({.mobile = q("c2VhbGVk")})); }, "POST",
       "/portal/getMobileCode", "", R"({"mobile":"c2VhbGVk"})", Tips::none},
      {"editUserInfo",
       [] { return settle(UserRepository::editUserInfo({.userId = q("10001"), .nickname = q("新名字")})); }, "POST",
       "/portal/editUserInfo", "", R"({"userId":"10001","nickname":"新名字"})", Tips::transportAndBusiness},
      {"deleteAccount", [] { return settle(UserRepository::deleteAccount()); }, "POST", "/portal/deleteAccount", "", "",
       Tips::none},
      {"historyBookChapter", [] { return settle(HistoryRepository::historyBookChapter()); }, "POST",
       "/portal/historyBookChapter", "", "", Tips::none},
      {"doHistory", [] { return settle(HistoryRepository::doHistory(q("2001"), q("200102"))); }, "GET",
       "/portal/doHistory", "bookId=2001&chapterId=200102", "", Tips::none},
      {"comments",
       [] {
         // sort is not set and commentId is set to nothing; both go out as null. rootId 0 is a
         // real value and is sent as 0.
         return settle(CommentRepository::comments(
             {.subjectId = q("2001"), .rootId = 0, .commentId = std::nullopt, .pageSize = 10, .pageNum = 1}));
       },
       "POST", "/portal/comments", "",
       R"({"subjectId":"2001","sort":null,"rootId":0,"commentId":null,"pageSize":10,"pageNum":1})", Tips::none},
      {"postComments",
       [] { return settle(CommentRepository::postComments({.content = q("好看"), .subjectId = q("2001")})); }, "POST",
       "/portal/postComments", "",
       R"({"content":"好看","parentCommentId":null,"subjectId":"2001","bookId":null,"chapterId":null})",
       Tips::transport},
      {"postSectionComments",
       [] {
         // The same five keys as for postComments, but here the book and chapter are filled in,
         // and the subject begins with those two ids. Unlike postComments, a transport failure
         // shows no tip.
         return settle(CommentRepository::postSectionComments({.content = q("此段妙"),
                                                               .subjectId = q("2001_200101_abc"),
                                                               .bookId = q("2001"),
                                                               .chapterId = q("200101")}));
       },
       "POST", "/portal/postSectionComments", "",
       R"({"content":"此段妙","parentCommentId":null,"subjectId":"2001_200101_abc","bookId":"2001","chapterId":"200101"})",
       Tips::none},
      {"delComments",
       [] {
         // The comment id stays a JSON number while the subject and user ids are texts; quoting
         // the number would change the expected body.
         return settle(CommentRepository::delComments({.commentId = 7, .subjectId = q("2001"), .userId = q("10001")}));
       },
       "POST", "/portal/delComments", "", R"({"commentId":7,"subjectId":"2001","userId":"10001"})",
       Tips::transportAndBusiness},
      {"evaluate",
       [] { return settle(CommentRepository::evaluate({.commentId = 7, .type = q("1"), .action = q("2")})); }, "POST",
       "/portal/evaluate", "", R"({"commentId":7,"type":"1","action":"2"})", Tips::none},
      {"tipOff", [] { return settle(CommentRepository::tipOff({.commentId = 7, .content = q("广告")})); }, "POST",
       "/portal/tipOff", "", R"({"commentId":7,"content":"广告"})", Tips::transportAndBusiness},
      {"countSectionComments",
       [] { return settle(CommentRepository::countSectionComments({.bookId = q("2001"), .chapterId = q("200101")})); },
       "POST", "/portal/countSectionComments", "", R"({"bookId":"2001","chapterId":"200101"})", Tips::none},
      {"obtainUserCollectsBookIds", [] { return settle(CollectionRepository::obtainUserCollectsBookIds()); }, "GET",
       "/portal/obtainUserCollectsBookIds", "", "", Tips::none},
      {"doCollect", [] { return settle(CollectionRepository::doCollect(q("4001"))); }, "GET", "/portal/doCollect",
       "bookId=4001", "", Tips::none},
      {"cancelCollection", [] { return settle(CollectionRepository::cancelCollection(q("1001"))); }, "GET",
       "/portal/cancelCollection", "bookId=1001", "", Tips::none},
      {"loadLanguageType", [] { return settle(i18nRepository::loadLanguageType()); }, "GET", "/portal/loadLanguageType",
       "", "", Tips::transport},
      {"loadLanguageInfo",
       [] {
         // The three fields go into the query in the order code, language, country, although code
         // already contains the other two.
         return settle(i18nRepository::loadLanguageInfo({.code = q("en_US"), .language = q("en"), .country = q("US")}));
       },
       "GET", "/portal/loadLanguageInfo", "code=en_US&language=en&country=US", "", Tips::transport},
      {"suggestion", [] { return settle(SearchRepository::suggestion(q("星 港"))); }, "GET", "/portal/suggestion",
       "keyWord=%E6%98%9F+%E6%B8%AF", "", Tips::none},
      {"searchNew",
       [] { return settle(SearchRepository::search({.pageSize = 10, .pageNum = 2, .keyWord = q("c2VhbGVk")})); },
       "POST", "/portal/searchNew", "", R"({"pageSize":10,"pageNum":2,"keyWord":"c2VhbGVk"})", Tips::transport},
      {"hotWords", [] { return settle(SearchRepository::hotWords()); }, "GET", "/portal/hotWords", "", "", Tips::none},
      {"recommendByBookId",
       [] {
         // The page size and number, numbers in the request record, become plain text in the
         // query; the parameters follow the order shown here.
         return settle(RecommentRepository::recommendByBookId(
             {.pageSize = 6, .pageNum = 1, .bookId = q("2001"), .bookType = q("2")}));
       },
       "GET", "/portal/recommendByBookId", "pageSize=6&pageNum=1&bookId=2001&bookType=2", "", Tips::none},
      {"payment",
       [] {
         // The payment type is sent as a text, "4" for a range, while positions stay numbers. The
         // item fields that a range does not use are sent as null, not left out.
         return settle(PaymentRepository::payment(
             {.type = PaymentType::range, .bookId = q("2001"), .positions = QList<qint64>{2, 4}}));
       },
       "POST", "/portal/payment", "", R"({"type":"4","bookId":"2001","itemId":null,"positions":[2,4],"itemIds":null})",
       Tips::none},
      {"queryOrderPage", [] { return settle(PaymentRepository::queryOrderPage({.pageNum = q("2")})); }, "POST",
       "/portal/queryOrderPage", "", R"({"pageNum":"2","type":null})", Tips::none},
      {"preparePay", [] { return settle(Recharge::preparePay(q("DIRECT"), q("r30"), q("ALIPAY"))); }, "POST",
       "/portal/preparePay", "", R"({"id":"r30","payType":"ALIPAY","aggrPayType":"DIRECT"})", Tips::none},
      {"queryPayResult",
       [] { return settle(Recharge::queryPayResult(q("DIRECT"), q("WX"), q("9001"), q("receipt-1"))); }, "POST",
       "/portal/queryPayResult", "",
       R"({"payOrderId":"9001","payType":"WX","receipt":"receipt-1","aggrPayType":"DIRECT"})", Tips::none},
      {"sendMessage", [] { return settle(SiteMessageRepository::sendMessage(q("你好"), q("10000"))); }, "POST",
       "/portal/sendMessage", "", R"({"toUserId":"10000","content":"你好"})", Tips::none},
  };
}

class PlainEndpointsTest : public RepositoryTest {};

// Each call answered with a reported business failure, so that its error event
// shows the tip kinds the request carried.
TEST_F(PlainEndpointsTest, EachCallSendsItsRequestWithItsTips) {
  // The token returned here must be on the requests, so it is handed to expectSent along with the
  // expected method, path, query and body.
  const std::string token = signIn();
  for (const Wire& row : wireTable()) {
    SCOPED_TRACE(row.name);
    const sample::LoggedRequest sent = expectSent(row.call, row.method, row.path, row.query, row.body, token);
    EXPECT_FALSE(sent.hasHeader("device")) << "only the sign-in, update and top-up calls describe the device";
    // Reads the event of the call just made, so it has to come before the next row adds its own.
    // Having no event at all is told apart from having an event with an empty list: Tips::none
    // expects the second.
    const std::optional<QList<ErrorEntity>> tips = tipsOfLastEvent();
    ASSERT_TRUE(tips) << "a business 500 is reported";
    // A business failure is used for all rows, since its event lists what the request allowed,
    // whether or not a tip would be shown for this failure. Rows with Tips::transport are
    // therefore checked without breaking the connection.
    EXPECT_EQ(*tips, tipsOf(row.tips));
  }
}

// A transport failure reaches the caller of every operation, those that return nothing included.
TEST_F(PlainEndpointsTest, TransportFailuresReachEveryCaller) {
  signIn();
  for (const Wire& row : wireTable()) {
    SCOPED_TRACE(row.name);
    // The fault is tied to the path of this row, so each endpoint is made to fail by itself.
    service.setFault("api0", row.path, {sample::FaultKind::Status, 503});
    // settle brings operations with different results to one outcome type, with a bool in place of
    // the value. That is what lets calls that return a record, a list or nothing share one table.
    const RepoOutcome<bool> outcome = row.call();
    // The transport failure is read on the next line, so a missing one has to stop here. This ends
    // the whole test, and the rows after it are then not run.
    ASSERT_TRUE(outcome.transport);
    EXPECT_EQ(outcome.transport->status(), 503);
  }
}

// The path serves twice: it selects the endpoint whose answer is replaced, and it is the path that
// the refusal must name.
struct Refusal {
  const char* name;
  Call call;
  std::string path;
};

// Operations that need an object as data fail on every answer without one.
TEST_F(PlainEndpointsTest, ObjectRequiredFailsWithoutAnObject) {
  signIn();
  // Eight operations, each tried with the seven answers below, which makes 56 combinations. An
  // operation belongs here if it has no sensible empty result; those that give an empty record or
  // list are in the next test.
  const std::vector<Refusal> calls = {
      {"comments", [] { return settle(CommentRepository::comments({.subjectId = q("2001")})); }, "/portal/comments"},
      {"postComments",
       [] { return settle(CommentRepository::postComments({.content = q("x"), .subjectId = q("2001")})); },
       "/portal/postComments"},
      {"postSectionComments",
       [] { return settle(CommentRepository::postSectionComments({.content = q("x"), .subjectId = q("2001")})); },
       "/portal/postSectionComments"},
      {"countSectionComments",
       [] { return settle(CommentRepository::countSectionComments({.bookId = q("2001"), .chapterId = q("200101")})); },
       "/portal/countSectionComments"},
      {"hotWords", [] { return settle(SearchRepository::hotWords()); }, "/portal/hotWords"},
      {"recommendByBookId",
       [] {
         // No bookType is given, which does not matter here: the answer is replaced, so just the
         // reading of it is tested.
         return settle(RecommentRepository::recommendByBookId({.pageSize = 6, .pageNum = 1, .bookId = q("2001")}));
       },
       "/portal/recommendByBookId"},
      {"payment", [] { return settle(PaymentRepository::payment({.type = PaymentType::book, .bookId = q("2001")})); },
       "/portal/payment"},
      {"queryOrderPage", [] { return settle(PaymentRepository::queryOrderPage({.pageNum = q("1")})); },
       "/portal/queryOrderPage"},
  };
  // The first four are envelopes whose data is missing or is not an object. The last three have no
  // envelope at all: the body is an array, plain text or empty. All must end in the same refusal,
  // so callers have one case to handle.
  const std::vector<std::pair<const char*, sample::CannedAnswer>> answers = {
      {"code 500 without data", sample::canned::code(500)}, {"no data", sample::canned::noData()},
      {"a list", sample::canned::envelope(200, "[]")},      {"a text", sample::canned::envelope(200, R"("ok")")},
      {"an array body", sample::canned::jsonArray()},       {"plain text", sample::canned::plainText()},
      {"empty body", sample::canned::emptyBody()},
  };
  for (const Refusal& call : calls) {
    for (const auto& [what, canned] : answers) {
      // Names both the operation and the answer, since a failing check in the nested loops would
      // otherwise not tell which pair it was.
      SCOPED_TRACE(std::string(call.name) + ", " + what);
      service.setAnswer(call.path, canned);
      const RepoOutcome<bool> outcome = call.call();
      EXPECT_FALSE(outcome.value);
      // An answer that arrived but cannot be used is a refusal, even with code 500 inside it; the
      // transport worked.
      ASSERT_TRUE(outcome.refused);
      // The refusal names the path without its leading slash, so "/portal/comments" is compared as
      // "portal/comments".
      EXPECT_EQ(outcome.refused->path(), QString::fromStdString(call.path).mid(1));
    }
  }
}

// The other operations give an empty record or list when data is absent, also
// under a failure code, and fail when the data they get is of the wrong shape.
TEST_F(PlainEndpointsTest, AbsentDataGivesEmptyAnswersAndWrongShapesFail) {
  signIn();
  const sample::CannedAnswer absent = sample::canned::noData();
  const sample::CannedAnswer failed = sample::canned::code(600);

  // The same results are expected for both answers: for these operations code 600 without data is
  // no failure but an empty answer. A caller that must know the code needs an operation that
  // returns the envelope, as preparePay does below.
  for (const sample::CannedAnswer& canned : {absent, failed}) {
    service.setAnswer("/portal/historyBookChapter", canned);
    // The value is optional, and an empty optional is not equal to a default record. The
    // comparison therefore proves both that the call succeeded and that the record is empty.
    EXPECT_EQ(run(HistoryRepository::historyBookChapter()).value, HistoryBookChapterResponse{});
    service.setAnswer("/portal/searchNew", canned);
    EXPECT_EQ(run(SearchRepository::search({.pageSize = 10, .pageNum = 1})).value, ClassPageResponse{});
    service.setAnswer("/portal/suggestion", canned);
    EXPECT_EQ(run(SearchRepository::suggestion(q("x"))).value, QStringList{});
    service.setAnswer("/portal/obtainUserCollectsBookIds", canned);
    EXPECT_EQ(run(CollectionRepository::obtainUserCollectsBookIds()).value, QStringList{});
    service.setAnswer("/portal/loadLanguageType", canned);
    EXPECT_EQ(run(i18nRepository::loadLanguageType()).value, QList<LanguageResponse>{});
    service.setAnswer("/portal/queryPayResult", canned);
    EXPECT_EQ(run(Recharge::queryPayResult(q("DIRECT"), q("WX"), q("1"), q("r"))).value, ChargeResultResponse{});
    service.setAnswer("/portal/sendMessage", canned);
    // Two optionals are nested here. The outer one tells whether the call succeeded, the inner one
    // whether the service gave a message id; absent data means success without an id.
    const RepoOutcome<std::optional<qint64>> sent = run(SiteMessageRepository::sendMessage(q("x"), q("10000")));
    ASSERT_TRUE(sent.value);
    EXPECT_EQ(*sent.value, std::nullopt);
  }

  // preparePay keeps the code and message for its caller.
  service.setAnswer("/portal/preparePay", failed);
  // The whole envelope comes back: code 600 and the message survive, and the missing data becomes
  // an empty record. A test of the value alone would not show that the preparation failed, so
  // callers have to look at the code.
  const auto prepared = run(Recharge::preparePay(q("DIRECT"), q("r30"), q("ALIPAY")));
  ASSERT_TRUE(prepared.value);
  EXPECT_EQ(prepared.value->code, 600);
  EXPECT_TRUE(prepared.value->message.has_value());
  EXPECT_EQ(prepared.value->data, PreparePayResponse{});

  // One answer of the wrong shape; data is raw JSON that is placed in an envelope with code 200.
  struct Shape {
    const char* name;
    Call call;
    std::string path;
    std::string data;
  };
  // Wrong data is not treated like absent data. An empty list in place of a page is refused, a
  // single null spoils a list of texts, and one card with a numeric bookType spoils the whole
  // page. The large message id is 2^64 - 1: it fits an unsigned 64-bit number, but the result is a
  // qint64, whose largest value is 2^63 - 1, so it must be refused and not wrapped to -1.
  const std::vector<Shape> wrong = {
      {"ids as numbers", [] { return settle(CollectionRepository::obtainUserCollectsBookIds()); },
       "/portal/obtainUserCollectsBookIds", "[1001, 2001]"},
      {"ids as an object", [] { return settle(CollectionRepository::obtainUserCollectsBookIds()); },
       "/portal/obtainUserCollectsBookIds", R"({"ids":[]})"},
      {"suggestions with a null", [] { return settle(SearchRepository::suggestion(q("x"))); }, "/portal/suggestion",
       R"(["a", null])"},
      {"message id as text", [] { return settle(SiteMessageRepository::sendMessage(q("x"), q("10000"))); },
       "/portal/sendMessage", R"("1234")"},
      {"message id beyond 64 bits", [] { return settle(SiteMessageRepository::sendMessage(q("x"), q("10000"))); },
       "/portal/sendMessage", "18446744073709551615"},
      {"languages as an object", [] { return settle(i18nRepository::loadLanguageType()); }, "/portal/loadLanguageType",
       R"({"name":"English"})"},
      {"a page as a list", [] { return settle(SearchRepository::search({.pageSize = 10, .pageNum = 1})); },
       "/portal/searchNew", "[]"},
      {"a card with a numeric book type",
       [] { return settle(SearchRepository::search({.pageSize = 10, .pageNum = 1})); }, "/portal/searchNew",
       R"({"list":[{"bookId":"1","bookType":1}]})"},
  };
  for (const Shape& shape : wrong) {
    SCOPED_TRACE(shape.name);
    // With code 200 the shape of the data is the one reason left for a refusal.
    service.setAnswer(shape.path, sample::canned::envelope(200, shape.data));
    const RepoOutcome<bool> outcome = shape.call();
    EXPECT_TRUE(outcome.refused);
    EXPECT_FALSE(outcome.value);
  }

  // Every scalar of the built-in answers turned into the other type.
  service.clearAnswers();
  // Both paths were given canned answers earlier in this test, so those have to be cleared before
  // the filter can work on the built-in ones.
  for (const std::string path : {"/portal/historyBookChapter", "/portal/loadLanguageType"}) {
    service.setFilter(path, sample::canned::wrongTypes());
  }
  EXPECT_TRUE(run(HistoryRepository::historyBookChapter()).refused);
  EXPECT_TRUE(run(i18nRepository::loadLanguageType()).refused);
}

// The catalogue's answers read through each repository: the fields the service
// checks strictly, and the records the client decodes strictly.
TEST_F(PlainEndpointsTest, CatalogueAnswersComeBackAsRecords) {
  // The calls below share one catalogue and change it as they go, so their order matters: later
  // expectations count on the earlier writes.
  signIn();

  const auto ids = run(CollectionRepository::obtainUserCollectsBookIds());
  ASSERT_TRUE(ids.value);
  EXPECT_EQ(*ids.value, (QStringList{q("2001"), q("1001"), q("5003")}));
  // These two return nothing to compare, so their effect is seen by reading the list again. The
  // new book goes to the front and the cancelled one drops out: 2001, 1001, 5003 becomes 4001,
  // 2001, 5003.
  ASSERT_TRUE(run(CollectionRepository::doCollect(q("4001"))).value);
  ASSERT_TRUE(run(CollectionRepository::cancelCollection(q("1001"))).value);
  EXPECT_EQ(*run(CollectionRepository::obtainUserCollectsBookIds()).value,
            (QStringList{q("4001"), q("2001"), q("5003")}));

  const auto history = run(HistoryRepository::historyBookChapter());
  ASSERT_TRUE(history.value);
  // Book and chapter are joined into one text, so a single comparison covers the pairs and their
  // order. A missing id shows as a question mark.
  QStringList chapters;
  for (const ChapterInfo& c : history.value->list)
    chapters << c.bookId.value_or(q("?")) + "/" + c.chapterId.value_or(q("?"));
  EXPECT_EQ(chapters, (QStringList{q("2001/200102"), q("1001/100101"), q("4001/400101")}));
  // Book 3001 is not among the three entries above, so reading it adds a fourth instead of moving
  // an existing one.
  ASSERT_TRUE(run(HistoryRepository::doHistory(q("3001"), q("300101"))).value);
  EXPECT_EQ(run(HistoryRepository::historyBookChapter()).value->list.size(), 4);

  const auto page =
      run(CommentRepository::comments({.subjectId = q("2001"), .rootId = 0, .pageSize = 10, .pageNum = 1}));
  ASSERT_TRUE(page.value);
  // The total counts the whole subject, not the page: 12 comments exist and a page of 10 carries
  // the first ten.
  EXPECT_EQ(page.value->total, 12);
  EXPECT_EQ(page.value->list.size(), 10);
  const auto posted = run(CommentRepository::postComments({.content = q("写得真好"), .subjectId = q("1001")}));
  ASSERT_TRUE(posted.value);
  EXPECT_EQ(posted.value->content, q("写得真好"));
  EXPECT_EQ(posted.value->userId, q("10001"));
  // The id is needed by the evaluation and the deletion further down, so the test stops here if
  // the service gave none.
  ASSERT_TRUE(posted.value->commentId);
  ASSERT_TRUE(
      run(CommentRepository::evaluate({.commentId = posted.value->commentId, .type = q("1"), .action = q("1")})).value);
  // Someone else's comment is refused with a code of its own; only the author's deletion answers 200.
  const QvCommentVO& others = page.value->list.at(1);
  // Makes sure that the comment picked from the page is not by the signed-in user 10001; otherwise
  // the refusal expected next would test nothing.
  ASSERT_NE(others.userId, q("10001"));
  EXPECT_NE(run(CommentRepository::delComments(
                    {.commentId = others.commentId, .subjectId = q("2001"), .userId = others.userId}))
                .value,
            std::optional<qint64>(200));
  // The comment posted above is removed by its own author, with the subject it was posted under,
  // 1001. The answer's code is the result of the call, so success is the number 200.
  EXPECT_EQ(run(CommentRepository::delComments(
                    {.commentId = posted.value->commentId, .subjectId = q("1001"), .userId = q("10001")}))
                .value,
            std::optional<qint64>(200));
  const auto counts = run(CommentRepository::countSectionComments({.bookId = q("2001"), .chapterId = q("200101")}));
  ASSERT_TRUE(counts.value);
  EXPECT_FALSE(counts.value->counts.isEmpty());

  const auto hot = run(SearchRepository::hotWords());
  ASSERT_TRUE(hot.value);
  EXPECT_FALSE(hot.value->hotWords.isEmpty());
  const auto similar = run(
      RecommentRepository::recommendByBookId({.pageSize = 6, .pageNum = 1, .bookId = q("2001"), .bookType = q("2")}));
  ASSERT_TRUE(similar.value);
  EXPECT_FALSE(similar.value->list.isEmpty());

  const auto languages = run(i18nRepository::loadLanguageType());
  ASSERT_TRUE(languages.value);
  QStringList codes;
  for (const LanguageResponse& l : *languages.value) codes << l.code.value_or(q("?"));
  // The order is checked as well, since the codes are compared as a list.
  EXPECT_EQ(codes, (QStringList{q("zh_CN"), q("en_US"), q("zh_TW")}));
  const auto english =
      run(i18nRepository::loadLanguageInfo({.code = q("en_US"), .language = q("en"), .country = q("US")}));
  ASSERT_TRUE(english.value);
  // One language was asked for, so one entry is expected; front() on an empty list would be
  // undefined, hence the stop.
  ASSERT_EQ(english.value->size(), 1);
  EXPECT_FALSE(english.value->front().info.isEmpty());

  const auto orders = run(PaymentRepository::queryOrderPage({.pageNum = q("1")}));
  ASSERT_TRUE(orders.value);
  // Counted before the purchase below, which therefore cannot affect the number.
  EXPECT_EQ(orders.value->list.size(), 4);
  // Buys a single chapter, named by itemId; the range in the wire table used positions instead.
  const auto bought =
      run(PaymentRepository::payment({.type = PaymentType::chapter, .itemId = q("200104"), .bookId = q("2001")}));
  ASSERT_TRUE(bought.value);
  EXPECT_EQ(bought.value->result, q("0"));

  const auto prepared = run(Recharge::preparePay(q("DIRECT"), q("r30"), q("ALIPAY")));
  ASSERT_TRUE(prepared.value);
  EXPECT_EQ(prepared.value->code, 200);
  // The order id links the steps: preparePay hands it out and both queryPayResult calls ask about
  // it.
  ASSERT_TRUE(prepared.value->data.orderId);
  // The outcome of a payment has to be asked for again until it is settled. For the same order the
  // first question gives "4" and the second "0", so the two calls must stay in this order and no
  // other query for this order may come between them.
  const auto first = run(Recharge::queryPayResult(q("DIRECT"), q("ALIPAY"), *prepared.value->data.orderId, q("")));
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->result, q("4")) << "not settled at the first question";
  EXPECT_EQ(run(Recharge::queryPayResult(q("DIRECT"), q("ALIPAY"), *prepared.value->data.orderId, q(""))).value->result,
            q("0"));

  const auto sent = run(SiteMessageRepository::sendMessage(q("在吗"), q("10000")));
  ASSERT_TRUE(sent.value);
  // The outer optional was checked above; this one holds the message id, which the sample service
  // does give.
  EXPECT_TRUE(sent.value->has_value());

  const auto profile = run(UserRepository::getUserInfo());
  ASSERT_TRUE(profile.value);
  EXPECT_EQ(profile.value->code, 200);
  // The edit is confirmed by loading the profile again, not by the answer to the edit. The
  // profile's data is read as JSON, by key.
  ASSERT_TRUE(run(UserRepository::editUserInfo({.userId = q("10001"), .nickname = q("新书友")})).value);
  EXPECT_EQ(run(UserRepository::getUserInfo()).value->data["nickname"], "新书友");
}

TEST_F(PlainEndpointsTest, SignedOutCallsGetTheServicesRefusal) {
  // No token: the envelope keeps the 401 for the callers that test it.
  const auto profile = run(UserRepository::getUserInfo());
  // The 401 arrives as an ordinary value with its code, not as a refusal, so callers of
  // getUserInfo must test the code before they use the data.
  ASSERT_TRUE(profile.value);
  EXPECT_EQ(profile.value->code, 401);
  // Signed out, the token header is left out altogether, not sent empty.
  EXPECT_FALSE(only("/portal/getUserInfo").hasHeader("token"));
  EXPECT_EQ(run(UserRepository::deleteAccount()).value->code, 401);
  // Operations without an answer complete all the same.
  EXPECT_TRUE(run(CollectionRepository::doCollect(q("1001"))).value);
}

TEST_F(PlainEndpointsTest, ReadFeedbackIsSentWithoutWaiting) {
  // Answered under a reported code, so that its error event tells when the call is over.
  service.setFilter("/portal/readFeedback", sample::canned::withCode(500));
  // The call returns nothing to await. The request leaves when the event loop runs, which
  // spinUntil does below; until then the log stays empty.
  RecommentRepository::readFeedback({q("1001"), q("2001")});
  EXPECT_TRUE(service.requestsTo("/portal/readFeedback").empty()) << "returned before the request left";
  ASSERT_TRUE(testing_support::spinUntil([&] { return events.size() == 1; }));
  // The body is a bare JSON array of the book ids, without an object around it.
  EXPECT_EQ(only("/portal/readFeedback").body, R"(["1001","2001"])");
  // Two ids give two entries. They are recorded although the answer carried code 500, because the
  // filter changes the answer and not what the service does with the request.
  EXPECT_EQ(service.catalogue().with([](sample::CatalogueData& d) { return d.feedback.size(); }), 2u);

  // A failure is dropped quietly: nobody is there to hear it.
  service.setFault("api0", "/portal/readFeedback", {sample::FaultKind::Reset, 0});
  RecommentRepository::readFeedback({q("3001")});
  // The event of the first call is still in the list, so the second one brings the count to 2.
  ASSERT_TRUE(testing_support::spinUntil([&] { return events.size() == 2; }));
  // The failure is still reported as an event, but with no kind of error allowed to show a tip.
  EXPECT_TRUE(events.back().extra.tipUseErrors.isEmpty());
}

// preparePay waits longer than other calls: its answer may start after 7 s
// (past the usual 5 s), not after 11 s (past its own 9 s); an ordinary call gives up at 5 s.
TEST_F(PlainEndpointsTest, PreparePayHasItsOwnTimeOuts) {
  signIn();
  // 2 virtual ms a real ms leaves a second of margin on a busy machine; the service's delays are real.
  constexpr int kScale = 2;
  // Both clocks get the same scale, so that the client and its peer agree on how fast virtual time
  // runs.
  platform::Clock::setScale(kScale);
  platform::Clock::setPeerScale(kScale);
  // The delay is given in real milliseconds, so it is divided by the scale: 7000 / 2 is 3,500 real
  // ms, which the client counts as 7 s. That is past the usual 5 s and within the 9 s of
  // preparePay.
  service.setFault("api0", "/portal/preparePay", {sample::FaultKind::Delay, 7000 / kScale});
  const auto slow = run(Recharge::preparePay(q("DIRECT"), q("r6"), q("WX")));
  ASSERT_TRUE(slow.value) << (slow.transport ? slow.transport->detail().toStdString() : "");
  EXPECT_EQ(slow.value->code, 200);

  // 5,500 real ms count as 11 s, past the 9 s. The connection itself works, so the failure has to
  // be a receive time-out.
  service.setFault("api0", "/portal/preparePay", {sample::FaultKind::Delay, 11000 / kScale});
  const auto late = run(Recharge::preparePay(q("DIRECT"), q("r6"), q("WX")));
  ASSERT_TRUE(late.transport);
  EXPECT_EQ(late.transport->kind(), TransportFailure::receiveTimeout);

  // The same 7 s that preparePay sat through. An ordinary call gives up on it, which shows that
  // the longer limit belongs to preparePay and is not a general setting.
  service.setFault("api0", "/portal/queryPayResult", {sample::FaultKind::Delay, 7000 / kScale});
  const auto ordinary = run(Recharge::queryPayResult(q("DIRECT"), q("WX"), q("1"), q("r")));
  ASSERT_TRUE(ordinary.transport);
  EXPECT_EQ(ordinary.transport->kind(), TransportFailure::receiveTimeout);
}

}  // namespace
