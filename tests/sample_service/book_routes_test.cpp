// The catalogue: classification, details with the lock icons each user sees,
// recommendations, search.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace ids = sample::ids;
namespace records = sample_test::records;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class BookRoutesTest : public ServiceTest {};

}  // namespace

TEST_F(BookRoutesTest, AnswersHaveTheTypesOfTheirRecords) {
  struct Case {
    const char* request;
    // Either an object that gives a type for each field, or a text such as "list<text>" for an
    // answer that is itself a list.
    json schema;
  };
  const Case cases[] = {
      {"/portal/classPage?pageSize=10&pageNum=1", records::classPageResponse()},
      {"/portal/allLabel?pageSize=30&pageNum=1",
       {{"styles", json::array({records::dict()})},
        {"areas", json::array({records::dict()})},
        {"finish", json::array({records::dict()})},
        {"gender", json::array({records::dict()})}}},
      {"/portal/bookDetail?bookId=1001", records::bookDetail()},
      {"/portal/findChapterListCarrySize?bookId=2001", records::bookDetail(true)},
      {"/portal/recommendByBookId?pageSize=6&pageNum=1&bookId=2001&bookType=2", records::classPageResponse()},
      {"/portal/suggestion?keyWord=%E9%9D%92", "list<text>"},
      {"/portal/hotWords", {{"hotWords", "list<text>"}}},
      {"/portal/subjectPage?subjectCode=hot&pageNum=1&pageSize=20", records::classPageResponse()},
      {"/portal/rankPage?rankType=collect&pageNum=1&pageSize=20", records::classPageResponse()},
  };
  for (const Case& c : cases) {
    const json data = getData(c.request);
    // typeErrors() returns the mismatches as texts, so comparing with an empty vector prints them
    // all when a case fails.
    EXPECT_EQ(sample_test::typeErrors(data, c.schema), std::vector<std::string>()) << c.request;
    // An empty list has no element whose type could be wrong, so emptiness needs its own check.
    EXPECT_FALSE(data.empty()) << c.request;
  }
  // Search takes a POST with an encrypted keyword, so it can't stand in the table of GET requests
  // above.
  const json search = postData("/portal/searchNew", {{"pageSize", 10}, {"pageNum", 1}, {"keyWord", encrypted("星")}});
  EXPECT_EQ(sample_test::typeErrors(search, records::classPageResponse()), std::vector<std::string>());
}

TEST_F(BookRoutesTest, EachBookTypeHasItsBook) {
  const std::pair<const char*, const char*> books[] = {
      {ids::kComicBook, "1"}, {ids::kNovelBook, "2"}, {ids::kListenBook, "3"}, {ids::kAudioBook, "4"}};
  for (const auto& [bookId, type] : books) {
    const json detail = getData(std::string("/portal/bookDetail?bookId=") + bookId);
    // The type travels as text, so "2" is expected for the novel and a number 2 would fail; the
    // total below is compared as a number.
    EXPECT_EQ(detail["bookType"], type);
    EXPECT_EQ(detail["total"], detail["chapterInfos"].size());
    EXPECT_GE(detail["chapterInfos"].size(), 3u);
  }
}

TEST_F(BookRoutesTest, LockIconsFollowTheUser) {
  const std::string reader = signIn();
  const std::string poor = signIn(ids::kPoorMobile, ids::kPoorPassword);
  struct Case {
    const char* book;
    const char* chapter;
    // The icon expected without a token, for the reader and for the second user: 1 is free, 2
    // owned, 3 locked. Chapter 100103 gives 3, 2, 3, since only the reader owns it.
    int signedOut, owner, other;
  };
  const Case cases[] = {
      {"1001", "100101", 1, 1, 1},  // free
      {"1001", "100103", 3, 2, 3},  // owned by the reader
      {"1001", "100104", 3, 3, 3},  // locked
      {"1001", "100105", 3, 3, 3},  // free for members only
      {"2001", "200103", 3, 2, 3}, {"3001", "300102", 3, 2, 3}, {"4001", "400103", 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    EXPECT_EQ(lockIcon(c.book, c.chapter), c.signedOut);
    EXPECT_EQ(lockIcon(c.book, c.chapter, reader), c.owner);
    // Asked after the reader's request, so an owned state carried over from one user to the next
    // would show here as 2.
    EXPECT_EQ(lockIcon(c.book, c.chapter, poor), c.other);
  }
  const json chapters = getData("/portal/bookDetail?bookId=1001")["chapterInfos"];
  EXPECT_TRUE(std::any_of(chapters.begin(), chapters.end(), [](const json& c) { return c["supportOnline"] == 0; }))
      << "a chapter that is read only after download";
}

TEST_F(BookRoutesTest, ClassificationFiltersAndPages) {
  const json labels = getData("/portal/allLabel?pageSize=30&pageNum=1");
  const json novels = getData("/portal/classPage?pageSize=10&pageNum=1&bookType=2");
  // Stops here on an empty list, as the loop below would pass without checking a single card.
  ASSERT_FALSE(novels["list"].empty());
  for (const json& card : novels["list"]) EXPECT_EQ(card["bookType"], "2");
  // Taken from the labels the service itself offers, so the filter is tried with a key that a
  // client could really pick.
  const std::string style = labels["styles"][0]["key"];
  const json styled = getData("/portal/classPage?pageSize=30&pageNum=1&styleNo=" + style);
  for (const json& card : styled["list"]) {
    bool tagged = false;
    // A book may carry several styles; one that matches the filter is enough.
    for (const json& s : card["styles"]) tagged = tagged || s["key"] == style;
    EXPECT_TRUE(tagged) << card.dump();
  }
  const json finished = getData("/portal/classPage?pageSize=30&pageNum=1&isFinish=1");
  for (const json& card : finished["list"]) EXPECT_EQ(card["bookStatus"], "1");

  // All books in pages of ten: "total" counts them all, the last page holds the rest.
  const json first = getData("/portal/classPage?pageSize=10&pageNum=1&order=&isFree=null");
  // The total comes as text and has to be converted before it can be used in sums.
  const int total = std::stoi(first["total"].get<std::string>());
  EXPECT_GE(total, 40);
  size_t seen = 0;
  // Rounds the page count up: 45 books would give (45 + 9) / 10 = 5 pages, and 40 books exactly 4.
  for (int page = 1; page <= (total + 9) / 10; ++page)
    seen += getData("/portal/classPage?pageSize=10&pageNum=" + std::to_string(page))["list"].size();
  EXPECT_EQ(seen, static_cast<size_t>(total));
  // This page lies past the end whether or not the last one is full: with 45 or with 40 books it
  // is page 6. It must answer with an empty list, not a refusal.
  EXPECT_TRUE(getData("/portal/classPage?pageSize=10&pageNum=" + std::to_string(total / 10 + 2))["list"].empty());
  EXPECT_EQ(envelope(get("/portal/classPage?pageSize=ten&pageNum=1"))["code"], 501);
}

TEST_F(BookRoutesTest, SearchTakesTheEncryptedKeyword) {
  // postData() hands back only the data of the answer; the refusals below go through envelope()
  // because their code is what counts.
  const json found = postData("/portal/searchNew", {{"pageSize", 10}, {"pageNum", 1}, {"keyWord", encrypted("青石")}});
  ASSERT_EQ(found["list"].size(), 1u);
  EXPECT_EQ(found["list"][0]["bookId"], ids::kNovelBook);
  EXPECT_EQ(envelope(post("/portal/searchNew", {{"pageSize", 10}, {"pageNum", 1}, {"keyWord", "青石"}}))["code"], 501)
      << "a keyword in clear is refused";
  // In a JSON body the number 10 and the text "10" differ, and only the number is accepted. In a
  // GET query the size is text anyway.
  EXPECT_EQ(
      envelope(post("/portal/searchNew", {{"pageSize", "10"}, {"pageNum", 1}, {"keyWord", encrypted("青")}}))["code"],
      501)
      << "a page size as text is refused";
  // The percent-encoded bytes are the UTF-8 form of the keyword searched for above.
  EXPECT_EQ(getData("/portal/suggestion?keyWord=%E9%9D%92%E7%9F%B3"), json::array({"青石记"}));
  EXPECT_TRUE(getData("/portal/suggestion?keyWord=zzz").empty());
}

TEST_F(BookRoutesTest, RecommendationsAreOtherBooksOfTheSameType) {
  const json cards = getData("/portal/recommendByBookId?pageSize=6&pageNum=1&bookId=1001&bookType=1")["list"];
  EXPECT_EQ(cards.size(), 6u);
  for (const json& card : cards) {
    EXPECT_EQ(card["bookType"], "1");
    // The book asked about shares the type, so it would turn up among its own recommendations
    // unless it were left out.
    EXPECT_NE(card["bookId"], ids::kComicBook);
  }
  EXPECT_EQ(envelope(post("/portal/readFeedback", json::array({"1001", "2001"})))["code"], 200);
  EXPECT_EQ(envelope(post("/portal/readFeedback", {{"ids", 1}}))["code"], 501) << "the body is a list of ids";
  // Exactly two entries: the ids of the accepted list, with nothing added by the refused body.
  service.catalogue().with([](sample::CatalogueData& d) { EXPECT_EQ(d.feedback.size(), 2u); });
}

TEST_F(BookRoutesTest, ChapterSizesAreTheSizesOfTheChaptersFiles) {
  const json detail = getData("/portal/bookDetail?bookId=2001");
  // The plain detail keeps the size field but leaves it null; the route called next fills it in.
  for (const json& c : detail["chapterInfos"]) EXPECT_TRUE(c["size"].is_null());
  const json chapters = getData("/portal/findChapterListCarrySize?bookId=2001")["chapterInfos"];
  const json files =
      postData("/portal/obtainingResources", {{"bookId", "2001"}, {"chapterId", "200101"}, {"autoPurchases", 0}});
  // Starts as a 64-bit value and adds up every file of the chapter, since the size in the chapter
  // list covers them all.
  int64_t sum = 0;
  for (const json& f : files) sum += f["size"].get<int64_t>();
  EXPECT_EQ(chapters[0]["size"], sum);
  // Without this, a listed size of 0 and a file sum of 0 would agree and pass.
  EXPECT_GT(sum, 9000) << "several thousand characters of three bytes each";
}

TEST_F(BookRoutesTest, UnknownOrMissingBooksAreRefused) {
  // A well-formed id that matches no book gives 600, while a missing parameter gives 501. An
  // unknown subject code counts as a bad parameter, so it gives 501 as well.
  EXPECT_EQ(envelope(get("/portal/bookDetail?bookId=9999"))["code"], 600);
  EXPECT_EQ(envelope(get("/portal/bookDetail"))["code"], 501);
  EXPECT_EQ(envelope(get("/portal/subjectPage?subjectCode=nothing&pageNum=1&pageSize=20"))["code"], 501);
}
