/*
 * Follows reading history in both directions between HistoryService and the sample service. Saved
 * positions and current chapters go into the local store first, and restart() then shows what a
 * new start reads back from it. A current chapter may also go out as a report nobody awaits, so
 * tests wait for reportsSettled() before they judge the request log. In the other direction,
 * loadHistory() brings in the service's list and overwrites the local chapters it names. The log
 * is cleared after signing in or out, so that what it shows belongs to the step under test.
 */
#include "common/services/history_service.h"

#include "account_fixture.h"
#include "canned.h"
#include "common/services/error_service.h"
#include "data/repositories/unawaited_post.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class HistoryServiceTest : public AccountTest {
 protected:
  // The error service is there so that a tip a failed report raised would show.
  void putServices() override {
    AccountTest::putServices();
    platform::Services::put(std::make_unique<ErrorService>());
  }

  // Every report started so far has had its answer or its failure.
  static bool reportsSettled() {
    // Saving a chapter returns nothing to await, so the count of posts still in flight is the one
    // sign that the report is over. The result is false when the spin runs out of time, which is
    // why callers assert it before reading the log.
    return testing_support::spinUntil([] { return answer::unawaitedPostsInFlight() == 0; });
  }

  static QString current(const char* bookId) { return HistoryService::getCurrentChapterId(QString::fromUtf8(bookId)); }
};

// Pairs a reading place with the full key it must be stored under. The literals in the table are
// adjacent strings joined by the compiler, so the second case reads
// chapter_of_position_processb1'#'c7'#turn'0'#screen'1.
struct KeyCase {
  ReadingPlace place;
  const char* storedKey;
};

TEST_F(HistoryServiceTest, PositionsAreStoredUnderTheirKeysLetterForLetter) {
  // A direction that is not set adds no segment to the key, while a direction of 0 is a set value
  // and is written out. The first case therefore ends at c7 and the third ends with
  // '#turn'0'#screen'0, and the two must not share a value.
  const KeyCase cases[] = {
      {{},
       "chapter_of_position_process"
       "b1'#'c7"},
      {{.turnDirection = 0, .screenDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#turn'0'#screen'1"},
      {{.turnDirection = 0, .screenDirection = 0},
       "chapter_of_position_process"
       "b1'#'c7'#turn'0'#screen'0"},
      {{.turnDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#turn'1"},
      {{.screenDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#screen'1"},
  };
  // The five cases save 10, 20, 30, 40 and 50. Were two places to share a key, the later save
  // would replace the earlier one and the read-back below would find the wrong number.
  double position = 10;
  for (const KeyCase& c : cases) {
    HistoryService::saveChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c7"), position, c.place);
    EXPECT_TRUE(StorageService::to().containsKey(QString::fromUtf8(c.storedKey))) << c.storedKey;
    position += 10;
  }
  // Each place keeps its own value across a restart: portrait and landscape, paged and vertical.
  restart();
  // Starts the same sequence again, so the reads must walk the cases in the order in which they
  // were saved.
  position = 10;
  for (const KeyCase& c : cases) {
    EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c7"), c.place), position)
        << c.storedKey;
    position += 10;
  }
}

TEST_F(HistoryServiceTest, AChapterNeverReadIsAtZeroAndABookWithoutHistoryHasNoCurrentChapter) {
  // Without a place argument the key has no direction segments; the next check asks for a paged
  // place. Both have to fall back to zero.
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c1")), 0.0);
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c1"), {.turnDirection = 1}),
            0.0);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("b1")), QString());
}

TEST_F(HistoryServiceTest, ANovelOffsetIsRestoredExactly) {
  HistoryService::saveChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101"), 1234.0);
  // The second save goes to the same key and must replace 1234.0. The half in 2345.5 shows that
  // the offset is not rounded to a whole number, and it has an exact binary form, so comparing for
  // equality is sound.
  HistoryService::saveChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101"), 2345.5);
  restart();
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101")), 2345.5);
}

TEST_F(HistoryServiceTest, MakingAChapterCurrentIsReportedOnlyForOnlineBooksOfASignedInUser) {
  struct Case {
    bool signedIn;
    const char* bookId;
    const char* chapterId;
    const char* reportQuery;  // nullptr: nothing is sent
  };
  // Chapters differ between the cases of one book so that the end of the test can tell them apart.
  // For 4001 the signed-in case reports 400102, then the signed-out case stores 400103 locally
  // without a report.
  const Case cases[] = {
      {false, "2001", "200102", nullptr},
      {true, "i_book_2_20240101120000", "i_chapter_0_20240101120000", nullptr},
      {true, "2001", "200103", "bookId=2001&chapterId=200103"},
      {true, "4001", "400102", "bookId=4001&chapterId=400102"},
      {false, "4001", "400103", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bookId) + (c.signedIn ? " signed in" : " signed out"));
    // Signs in or out just when the state differs from the case, so the three signed-in cases in a
    // row share one session.
    if (c.signedIn && !UserService::to().isLogin()) signIn();
    if (!c.signedIn && UserService::to().isLogin()) await(UserService::to().onLogout());
    // Comes after the sign-in or sign-out, whose own requests would otherwise stay in the log.
    service.clearLog();

    HistoryService::saveCurrentChapterId(QString::fromUtf8(c.bookId), QString::fromUtf8(c.chapterId));
    EXPECT_EQ(current(c.bookId), QString::fromUtf8(c.chapterId)) << "stored before any answer";
    // Needed for the cases that expect no report too: an empty log means something only once
    // nothing is still on its way.
    ASSERT_TRUE(reportsSettled());

    const auto reports = service.requestsTo("/portal/doHistory");
    if (!c.reportQuery) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().method, "GET");
    EXPECT_EQ(reports.front().query, c.reportQuery);
    EXPECT_FALSE(reports.front().header("token").empty());
  }
  // The service took the reports: its history now names the reported chapters.
  signIn();
  // Loading replaces the local chapters with the service's. Book 4001 was last set to 400103 while
  // signed out, so getting 400102 back shows both that the earlier report arrived and that the
  // later chapter was never sent.
  await(HistoryService::loadHistory());
  EXPECT_EQ(current("2001"), QStringLiteral("200103"));
  EXPECT_EQ(current("4001"), QStringLiteral("400102"));
  restart();
  // The service has never heard of this book, so its chapter can come from the local store alone,
  // and loading the history must have left it there.
  EXPECT_EQ(current("i_book_2_20240101120000"), QStringLiteral("i_chapter_0_20240101120000"));
}

TEST_F(HistoryServiceTest, AFailedReportIsDroppedQuietlyAndTheChapterStaysCurrent) {
  signIn();
  struct Case {
    sample::FaultMode fault;
    const char* chapterId;
    // The network stack itself resends once a request whose kept-alive connection dropped.
    std::size_t requestsSeen;
  };
  // The first fault is an answer with an error status, the second a dropped connection. Each case
  // uses its own chapter, so a chapter left over from the case before cannot satisfy the check.
  const Case cases[] = {
      {{sample::FaultKind::Status, 500}, "200104", 1},
      {{sample::FaultKind::Reset, 0}, "200105", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sample::faultKindName(c.fault.kind));
    service.clearLog();
    service.setFault("api0", "/portal/doHistory", c.fault);
    HistoryService::saveCurrentChapterId(QStringLiteral("2001"), QString::fromUtf8(c.chapterId));
    ASSERT_TRUE(reportsSettled());
    // The post is over, but a tip or another attempt could still be queued in the event loop.
    // Twenty turns let such work run before the checks claim that there is none.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(service.requestsTo("/portal/doHistory").size(), c.requestsSeen) << "not retried";
    EXPECT_EQ(tipShown(), std::nullopt);
    EXPECT_EQ(current("2001"), QString::fromUtf8(c.chapterId));
  }
  restart();
  EXPECT_EQ(current("2001"), QStringLiteral("200105"));
}

TEST_F(HistoryServiceTest, TheServersHistoryBecomesTheCurrentChaptersWithoutReportsBack) {
  // Both chapters are saved while signed out, so neither is reported. The answer below names 2001
  // with another chapter and leaves out 3001, which covers replacing and keeping in one load.
  HistoryService::saveCurrentChapterId(QStringLiteral("2001"), QStringLiteral("200101"));
  HistoryService::saveCurrentChapterId(QStringLiteral("3001"), QStringLiteral("300102"));
  signIn();
  service.setAnswer("/portal/historyBookChapter",
                    sample::canned::envelope(200, R"({"list":[{"bookId":"2001","chapterId":"200102"},
                        {"bookId":"1001","chapterId":"100101"},{"bookId":"4001","chapterId":"400101"}]})"));
  service.clearLog();

  await(HistoryService::loadHistory());
  EXPECT_EQ(current("2001"), QStringLiteral("200102"));
  EXPECT_EQ(current("1001"), QStringLiteral("100101"));
  EXPECT_EQ(current("4001"), QStringLiteral("400101"));
  EXPECT_EQ(current("3001"), QStringLiteral("300102")) << "a book the service does not name keeps its chapter";
  // Setting chapters from the service's answer must not go through the reporting path; waiting
  // first makes the empty log conclusive.
  ASSERT_TRUE(reportsSettled());
  EXPECT_TRUE(service.requestsTo("/portal/doHistory").empty());
  restart();
  EXPECT_EQ(current("1001"), QStringLiteral("100101"));
}

TEST_F(HistoryServiceTest, AChapterWithoutItsIdsEndsTheHistoryThere) {
  signIn();
  // The four gaps are a missing chapter id, a missing book id, both missing, and a chapter id that
  // is null. Each stands between two complete entries: the one before it is applied, while the one
  // after it is not, so 4001 stays without a chapter.
  for (const char* gap :
       {R"({"bookId":"2001"})", R"({"chapterId":"200102"})", R"({})", R"({"bookId":"2001","chapterId":null})"}) {
    SCOPED_TRACE(gap);
    service.setAnswer("/portal/historyBookChapter",
                      sample::canned::envelope(200, std::string(R"({"list":[{"bookId":"1001","chapterId":"100102"},)") +
                                                        gap + R"(,{"bookId":"4001","chapterId":"400102"}]})"));
    await(HistoryService::loadHistory());
    EXPECT_EQ(current("1001"), QStringLiteral("100102"));
    EXPECT_EQ(current("2001"), QString());
    EXPECT_EQ(current("4001"), QString());
  }
}

TEST_F(HistoryServiceTest, AFailedHistoryRequestReachesTheCallerAndChangesNothing) {
  HistoryService::saveCurrentChapterId(QStringLiteral("1001"), QStringLiteral("100103"));
  signIn();
  service.setFault("api0", "/portal/historyBookChapter", {sample::FaultKind::Status, 503});
  // Unlike a failed report, which is dropped, a failed load throws to whoever awaits it, and the
  // local chapters stay as they were.
  EXPECT_THROW(await(HistoryService::loadHistory()), HttpFailure);
  EXPECT_EQ(current("1001"), QStringLiteral("100103"));
  EXPECT_EQ(current("2001"), QString());
}

}  // namespace
