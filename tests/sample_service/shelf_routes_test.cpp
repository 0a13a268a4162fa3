// The shelf and the reading history.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace records = sample_test::records;

namespace {

// Each test begins with a new service and the default user signed in, so the shelf and history
// start from the same seeded state.
class ShelfRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    // The base must run first, as signing in needs a started service.
    ServiceTest::SetUp();
    token = signIn();
  }
  // Fetches the shelf anew on each call, so a test sees the effect of the request just made.
  json collected() { return getData("/portal/obtainUserCollectsBookIds", token); }
  std::string token;
};

}  // namespace

TEST_F(ShelfRoutesTest, AnswersHaveTheTypesOfTheirRecords) {
  EXPECT_EQ(sample_test::typeErrors(collected(), "list<text>"), std::vector<std::string>());
  // Repeating bookIds in the query is how several ids are passed. No token is sent: the cards are
  // served without signing in.
  EXPECT_EQ(sample_test::typeErrors(getData("/portal/classPageByBookIds?bookIds=1001&bookIds=2001"),
                                    records::classPageResponse()),
            std::vector<std::string>());
  EXPECT_EQ(sample_test::typeErrors(postData("/portal/history", {{"pageSize", 20}, {"pageNum", 1}}, token),
                                    records::classPageResponse()),
            std::vector<std::string>());
  EXPECT_EQ(sample_test::typeErrors(postData("/portal/historyBookChapter", nullptr, token),
                                    {{"list", json::array({records::chapterInfo()})}}),
            std::vector<std::string>());
}

TEST_F(ShelfRoutesTest, CollectingPutsTheBookFirstAndCancellingTakesItOff) {
  // The seeded shelf is the baseline. Collecting 4001 puts it in front of these three, and
  // cancelling 1001 closes the gap without reordering the rest.
  EXPECT_EQ(collected(), json::array({"2001", "1001", "5003"}));
  EXPECT_EQ(envelope(get("/portal/doCollect?bookId=4001", token))["code"], 200);
  // The repeat must succeed as well, yet leave the shelf with a single 4001.
  EXPECT_EQ(envelope(get("/portal/doCollect?bookId=4001", token))["code"], 200);
  EXPECT_EQ(collected(), json::array({"4001", "2001", "1001", "5003"})) << "once";
  EXPECT_EQ(envelope(get("/portal/cancelCollection?bookId=1001", token))["code"], 200);
  EXPECT_EQ(collected(), json::array({"4001", "2001", "5003"}));
  // An unknown book gives code 600 inside an answer that still has HTTP status 200, which envelope
  // checks.
  EXPECT_EQ(envelope(get("/portal/doCollect?bookId=0000", token))["code"], 600);
  const std::string other = signIn(sample::ids::kPoorMobile, sample::ids::kPoorPassword);
  EXPECT_TRUE(getData("/portal/obtainUserCollectsBookIds", other).empty()) << "a shelf per user";
}

TEST_F(ShelfRoutesTest, CardsOfBookIdsKeepTheAskedOrder) {
  // The ids are neither in numeric order nor in shelf order, so a sorted result would fail. The
  // unknown one sits in the middle to show that it is skipped without disturbing its neighbours.
  const json page = getData("/portal/classPageByBookIds?bookIds=5003&bookIds=i_book_1&bookIds=1001&bookIds=2001");
  std::vector<std::string> order;
  for (const json& card : page["list"]) order.push_back(card["bookId"]);
  EXPECT_EQ(order, (std::vector<std::string>{"5003", "1001", "2001"})) << "unknown ids have no card";
  EXPECT_TRUE(getData("/portal/classPageByBookIds")["list"].empty());
}

TEST_F(ShelfRoutesTest, HistoryFollowsTheChaptersRead) {
  const json before = postData("/portal/historyBookChapter", nullptr, token)["list"];
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[0]["bookId"], "2001");
  EXPECT_EQ(before[0]["chapterId"], "200102");
  EXPECT_EQ(envelope(get("/portal/doHistory?bookId=1001&chapterId=100102", token))["code"], 200);
  const json after = postData("/portal/historyBookChapter", nullptr, token)["list"];
  // Book 1001 was already in the history, so reading another of its chapters moves its entry to
  // the front and the count stays at three.
  ASSERT_EQ(after.size(), 3u) << "one entry per book";
  EXPECT_EQ(after[0]["chapterId"], "100102");
  const json cards = postData("/portal/history", {{"pageSize", 2}, {"pageNum", 1}}, token)["list"];
  // Three books are in the history but the page size is 2, so only the two latest come back, in
  // the same order as the chapters.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]["bookId"], "1001");
  EXPECT_EQ(cards[1]["bookId"], "2001");
  EXPECT_EQ(envelope(get("/portal/doHistory?bookId=1001&chapterId=999", token))["code"], 600);
}
