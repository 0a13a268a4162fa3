// The failures tests put in place of built-in answers, the catalogue's reset,
// and what starting the service costs.

#include "canned.h"
#include "media.h"
#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;

namespace {

// Adds nothing to the shared fixture; the answers and filters set in these tests go to its
// service.
class CannedAnswersTest : public ServiceTest {};

}  // namespace

TEST_F(CannedAnswersTest, EveryBusinessCodeCanStandInForABuiltInAnswer) {
  for (int code : sample::canned::businessCodes()) {
    // Each round replaces the answer set for this path in the round before, so one path can go
    // through all the codes.
    service.setAnswer("/portal/bookDetail", sample::canned::code(code));
    const json e = envelope(get("/portal/bookDetail?bookId=1001"));
    EXPECT_EQ(e["code"], code);
    EXPECT_TRUE(e["message"].is_string());
    EXPECT_TRUE(e["data"].is_null());
  }
  // The last answer of the loop is still in place, so this expects 802, the final code of the
  // list. It asks through another API root to show that the path alone selects the answer.
  EXPECT_EQ(envelope(get("/portal/bookDetail?bookId=1001", "", "api2"))["code"], 802) << "on every API root";
  // A canned envelope can carry data beside a refusing code, here 600 with one hot word.
  service.setAnswer("/portal/hotWords", sample::canned::envelope(600, R"({"hotWords":["x"]})"));
  EXPECT_EQ(envelope(get("/portal/hotWords"))["data"]["hotWords"][0], "x");
  service.clearAnswers();
  EXPECT_EQ(envelope(get("/portal/bookDetail?bookId=1001"))["code"], 200);
}

TEST_F(CannedAnswersTest, MalformedBodiesReplaceTheBuiltInOnes) {
  struct Case {
    sample::CannedAnswer answer;
    // Each body needs its own test, as not all of them parse. For plain text, parse() is told not
    // to throw and returns a discarded value instead.
    std::function<void(const std::string&)> check;
  };
  const Case cases[] = {
      {sample::canned::noData(),
       [](const std::string& body) {
         const json e = json::parse(body);
         EXPECT_EQ(e["code"], 200);
         // Asks with contains(), because operator[] on a const json requires the key to exist.
         EXPECT_FALSE(e.contains("data"));
       }},
      {sample::canned::jsonArray(), [](const std::string& body) { EXPECT_TRUE(json::parse(body).is_array()); }},
      {sample::canned::plainText(),
       [](const std::string& body) { EXPECT_TRUE(json::parse(body, nullptr, false).is_discarded()); }},
      {sample::canned::emptyBody(), [](const std::string& body) { EXPECT_TRUE(body.empty()); }},
  };
  for (const Case& c : cases) {
    service.setAnswer("/portal/comments", c.answer);
    const auto res = post("/portal/comments", {{"subjectId", "2001"}});
    // Stops the test when no response came, since the lines below dereference it.
    ASSERT_TRUE(res);
    // The HTTP status stays 200, so a client can notice the trouble only in the body.
    EXPECT_EQ(res->status, 200);
    c.check(res->body);
  }
}

TEST_F(CannedAnswersTest, WrongTypesTurnEveryValueOfTheDataIntoTheOtherType) {
  // Unlike setAnswer(), a filter works on the built-in answer: texts of the real record become
  // numbers and numbers become texts, down into its lists.
  service.setFilter("/portal/bookDetail", sample::canned::wrongTypes());
  const json e = envelope(get("/portal/bookDetail?bookId=1001"));
  EXPECT_EQ(e["code"], 200) << "the envelope still decodes";
  const json& data = e["data"];
  EXPECT_TRUE(data["bookType"].is_number());
  EXPECT_TRUE(data["price"].is_string());
  EXPECT_TRUE(data["styles"][0].is_number());
  EXPECT_TRUE(data["chapterInfos"][0]["lockIconStatus"].is_string());
  EXPECT_TRUE(data["chapterInfos"][0]["chapterId"].is_number());

  // Takes the place of the filter set before: the book id below is the text "1001" again, not a
  // number.
  service.setFilter("/portal/bookDetail", sample::canned::withCode(500));
  const json refused = envelope(get("/portal/bookDetail?bookId=1001"));
  EXPECT_EQ(refused["code"], 500);
  EXPECT_EQ(refused["message"], "系统错误");
  EXPECT_EQ(refused["data"]["bookId"], "1001") << "with the data kept";
}

TEST_F(CannedAnswersTest, HostileAnswersReplaceEveryFieldOfTheData) {
  using sample::canned::Hostile;
  // Returns the raw text, as the deeply nested answer is searched as text and never parsed here. A
  // failed request gives an empty text.
  const auto detail = [this](Hostile kind) {
    service.setFilter("/portal/bookDetail", sample::canned::hostile(kind));
    const auto res = get("/portal/bookDetail?bookId=1001");
    return res ? res->body : std::string();
  };
  const json nulls = json::parse(detail(Hostile::null));
  EXPECT_EQ(nulls["code"], 200);
  // Here the null stands in place of each whole field, lists included, while the keys remain.
  for (const auto& [key, field] : nulls["data"].items()) EXPECT_TRUE(field.is_null()) << key;
  EXPECT_TRUE(nulls["data"].contains("chapterInfos"));

  const json inside = json::parse(detail(Hostile::nullInside))["data"];
  // This kind goes a level deeper: the lists keep their elements, and the fields within those
  // become null.
  EXPECT_TRUE(inside["bookId"].is_null());
  ASSERT_FALSE(inside["chapterInfos"].empty()) << "the lists kept";
  EXPECT_TRUE(inside["chapterInfos"][0]["chapterId"].is_null());

  const json big = json::parse(detail(Hostile::maxInteger))["data"];
  EXPECT_EQ(big["bookId"], "9223372036854775807") << "a text of digits";
  EXPECT_EQ(big["chapterInfos"][0]["lockIconStatus"], std::numeric_limits<int64_t>::max());
  // Only texts made of digits turn into the largest integer; a title stays the text it was.
  EXPECT_TRUE(big["title"].is_string() && big["title"] != "9223372036854775807");

  const json huge = json::parse(detail(Hostile::hugeArray))["data"];
  EXPECT_EQ(huge["bookId"], "1001");
  // Lists grow to 200,000 elements while a plain field such as the id is kept. The size is
  // asserted first because the next line reads the last element, at index 199,999.
  ASSERT_EQ(huge["chapterInfos"].size(), 200'000u);
  EXPECT_EQ(huge["chapterInfos"][199'999], json::object());

  const std::string deep = detail(Hostile::deepNesting);
  EXPECT_NE(deep.find(std::string(200'000, '[') + std::string(200'000, ']')), std::string::npos);
  // A run of 200,001 brackets must be absent, which together with the line above fixes the depth
  // at exactly 200,000.
  EXPECT_EQ(deep.find(std::string(200'001, '[')), std::string::npos);
  // rfind() from position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(deep.rfind("{\"code\":200", 0), 0u);
}

TEST_F(CannedAnswersTest, ControlResetRestoresTheCatalogue) {
  // Signs in and collects a book first, so that the reset has both a token and a changed list to
  // undo.
  const std::string token = signIn();
  get("/portal/doCollect?bookId=4001", token);
  httplib::Client control("127.0.0.1", service.port("probe"));
  ASSERT_EQ(control.Post("/__control/reset", "", "application/json")->status, 204);
  EXPECT_EQ(envelope(get("/portal/obtainUserCollectsBookIds", token))["code"], 401) << "tokens are gone";
  // A fresh sign-in works after the reset and sees the initial collection, without the book 4001
  // added above.
  EXPECT_EQ(getData("/portal/obtainUserCollectsBookIds", signIn()), json::array({"2001", "1001", "5003"}));
}

// Tests start a service for every case: starting must not make any media.
TEST_F(CannedAnswersTest, StartingMakesNoMediaUntilAskedFor) {
  // Read before any request, so the counts of 1 below can come only from the cover asked for.
  EXPECT_EQ(service.media().madeCount(), 0u);
  getData("/portal/bookDetail?bookId=1001");
  EXPECT_EQ(service.media().madeCount(), 0u) << "the detail needs no media";
  httplib::Client c("127.0.0.1", service.port("static"));
  EXPECT_EQ(c.Get("/covers/1001.jpg")->status, 200);
  EXPECT_EQ(service.media().madeCount(), 1u);
  EXPECT_EQ(c.Get("/covers/1001.jpg")->status, 200);
  EXPECT_EQ(service.media().madeCount(), 1u) << "made once";
  // The %2F decodes to a slash and would make the name climb out of the covers folder; it must be
  // answered as not found.
  EXPECT_EQ(c.Get("/covers/..%2F1001.jpg")->status, 404);
}
