// The download engine's queue and database writer against the sample service
// and a real database: one drain loop for overlapping commits, chapters not
// queued twice, the final status reaching the queued chapter, deletes during a
// job, and the resume of unfinished chapters at start-up.

#include "catalogue.h"
#include "common/services/user_service.h"
#include "data/modle/local_book.h"
#include "download_fixture.h"
#include "pages/download/download_ctrl.h"

namespace download_testing {
namespace {

// Adds a started DownloadCtrl to the engine fixture and records a copy of the chapter from each
// progress signal, so that a test can check the order of states after the queue has drained.
class DownloadEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctrl = std::make_unique<DownloadCtrl>();
    // Connected before start(), so that no progress signal can come before the recorder is
    // listening.
    QObject::connect(ctrl->stream(), &ProgressStream::progress, &context,
                     [this](const ResourceProgress& p) { seen.push_back(p.chapter); });
    await(ctrl->start());
  }
  void TearDown() override {
    // The queue must be idle before the controller goes, and the controller must go before the
    // base class closes the database it works on.
    ASSERT_TRUE(spinUntil([this] { return !ctrl->center().isRunning(); }));
    ctrl.reset();
    EngineTest::TearDown();
  }
  void commit(QList<std::shared_ptr<LocalChatper>> chapters, const QString& bookId = QStringLiteral("b1")) {
    ctrl->center().commitTask(DownloadTask{bookId, std::move(chapters)});
  }
  // Waits for the queue to stop running. It is also true for a queue that has not begun, so a test
  // whose work starts later has to wait for isRunning() first.
  bool drained() {
    return spinUntil([this] { return !ctrl->center().isRunning(); });
  }

  std::unique_ptr<DownloadCtrl> ctrl;
  std::vector<LocalChatper> seen;
};

TEST_F(DownloadEngineTest, ChaptersRunOneAfterAnotherToDoneWithTheirRowsAndFiles) {
  // Both chapters get the same two files, so each row should end with 2 files and 5000 + 7000 =
  // 12000 bytes.
  answerFiles({{"1.bin", 5000}, {"2.bin", 7000}});
  auto c1 = prepared(QStringLiteral("c1"));
  auto c2 = prepared(QStringLiteral("c2"));
  commit({c1, c2});
  ASSERT_TRUE(drained());
  for (const QString& id : {QStringLiteral("c1"), QStringLiteral("c2")}) {
    const auto stored = row(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, DownloadStatus::done);
    EXPECT_EQ(stored->num, 2);
    EXPECT_EQ(stored->completedNum, 2);
    EXPECT_EQ(stored->completedSize, 12000);
    EXPECT_EQ(stored->size, 12000);
    EXPECT_EQ(fileRows(id), 2u);
    EXPECT_EQ(readFile(placeOf("2.bin", id)).size(), 7000);
  }
  // Waiting first for both, then each runs and ends before the next begins.
  ASSERT_GE(seen.size(), 4u);
  // Both chapters are announced as waiting before the first one starts, so the first two signals
  // belong to the commit itself.
  EXPECT_EQ(seen[0].status, DownloadStatus::waiting);
  EXPECT_EQ(seen[1].status, DownloadStatus::waiting);
  // Searches from the back, so it finds the last state signalled for the chapter and not its first
  // "waiting".
  const auto lastOf = [&](const QString& id) {
    return std::find_if(seen.rbegin(), seen.rend(), [&](const auto& c) { return c.chapterId == id; })->status;
  };
  EXPECT_EQ(lastOf(QStringLiteral("c1")), DownloadStatus::done);
  EXPECT_EQ(c1->status, DownloadStatus::done);  // the queued chapter learnt how it ended
}

TEST_F(DownloadEngineTest, ACommitDuringTheWorkersStartJoinsTheOneDrainAndAChapterWaitingIsNotQueuedTwice) {
  answerFiles({{"1.bin", 3000}});
  auto c1 = prepared(QStringLiteral("c1"));
  auto c2 = prepared(QStringLiteral("c2"));
  commit({c1});
  // Still in the handshake: the same chapter again and a new one.
  auto again = std::make_shared<LocalChatper>(*c1);
  // "again" is a separate object with the ids of c1, so the queue has to recognise the chapter by
  // its ids and not by its pointer.
  commit({again, c2});
  ASSERT_TRUE(drained());
  // One file list request for each chapter shows that the repeated c1 was dropped and that no
  // second loop ran beside the first.
  EXPECT_EQ(fileListRequests(), (std::map<std::string, int>{{"c1", 1}, {"c2", 1}}));
  EXPECT_EQ(row(QStringLiteral("c2"))->status, DownloadStatus::done);
}

TEST_F(DownloadEngineTest, AChapterThatFailedIsQueuedAgainInTheSameRun) {
  answerFiles({{"1.bin", 3000}});
  service.setFault("static", "/blob/1.bin", sample::FaultMode{sample::FaultKind::Status, 404});
  auto c1 = prepared(QStringLiteral("c1"));
  auto slow = prepared(QStringLiteral("c2"));
  // The delayed file list keeps c2 busy after c1 has failed, so that the second commit of c1 lands
  // while the same drain is still running.
  service.setFault("api0", "/portal/obtainingResources", sample::FaultMode{sample::FaultKind::Delay, 300});
  commit({c1, slow});
  // The 404 has to stay in place until c1 is seen to fail; clearing the faults earlier could let
  // the first attempt succeed.
  ASSERT_TRUE(spinUntil([&] { return c1->status == DownloadStatus::failed; }));
  service.clearFaults();
  // A fresh object with the same ids, since c1 itself already carries the failed status.
  commit({std::make_shared<LocalChatper>(
      LocalChatper{.chapterId = c1->chapterId, .bookId = c1->bookId, .basePath = base})});
  ASSERT_TRUE(drained());
  EXPECT_EQ(fileListRequests()["c1"], 2);
  EXPECT_EQ(row(QStringLiteral("c1"))->status, DownloadStatus::done);
}

TEST_F(DownloadEngineTest, AChapterDeletedWhileItsFileComesStaysDeletedWithItsFolderEmpty) {
  answerFiles({{"1.bin", 2000}, {"slow.bin", 4000}});
  service.setFault("static", "/blob/slow.bin", sample::FaultMode{sample::FaultKind::Drip, 20});
  auto c1 = prepared(QStringLiteral("c1"));
  commit({c1});
  // Once slow.bin has been asked for, the job is under way, and its slow body leaves time for the
  // delete to arrive in the middle.
  ASSERT_TRUE(spinUntil([&] { return !requestsFor("slow.bin").empty(); }));
  await(ctrl->deleteChapter(QStringLiteral("b1"), QStringLiteral("c1")));
  ASSERT_TRUE(drained());
  // Checked after the drain, because the job that was still ending must not write the chapter or
  // its files back.
  EXPECT_FALSE(row(QStringLiteral("c1")));
  EXPECT_EQ(fileRows(QStringLiteral("c1")), 0u);
  EXPECT_TRUE(QDir(base + QStringLiteral("/b1/c1")).exists());
  EXPECT_TRUE(QDir(base + QStringLiteral("/b1/c1")).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(c1->status, DownloadStatus::cancelled);
}

TEST_F(DownloadEngineTest, APauseStopsTheTransferAtAChunkAndHoldsTheQueueAndTheResumeContinuesWithARange) {
  answerFiles({{"1.bin", 3000}, {"big.bin", 100000}});
  // 16 bytes a millisecond: still coming when the pause arrives.
  service.setFault("static", "/blob/big.bin", sample::FaultMode{sample::FaultKind::Drip, 1});
  auto c1 = prepared(QStringLiteral("c1"));
  commit({c1});
  // Bytes of it have reached the disk.
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(placeOf("big.bin")).size() > 0; }));
  // The await ends when the transfer has stopped: no request to the worker is pending and the size
  // read below no longer changes.
  await(ctrl->center().pause());
  EXPECT_TRUE(ctrl->center().isPaused());
  EXPECT_FALSE(ctrl->center().isolateMain().hasPending());
  const qint64 kept = QFileInfo(placeOf("big.bin")).size();
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, 100000);
  // Neither the stopped chapter nor a new one runs while paused.
  auto c2 = prepared(QStringLiteral("c2"));
  commit({c2});
  // The query has no effect of its own. Waiting for it gives a queue that ignored the pause the
  // chance to start c2 before the checks.
  await(DatabaseService::rawQuery("SELECT 1"));
  EXPECT_EQ(fileListRequests(), (std::map<std::string, int>{{"c1", 1}}));
  EXPECT_NE(row(QStringLiteral("c1"))->status, DownloadStatus::done);
  EXPECT_EQ(QFileInfo(placeOf("big.bin")).size(), kept);

  service.clearFaults();
  ctrl->center().resume();
  ASSERT_TRUE(drained());
  // answerFiles() seeds each blob with its size, so the same call rebuilds the expected bytes.
  // Comparing all of them shows that the resumed part was joined at the right offset.
  EXPECT_EQ(readFile(placeOf("big.bin")), QByteArray::fromStdString(pattern(100000, 100000)));
  const auto asked = requestsFor("big.bin");
  // c1 stopped, c1 continued from what it kept, then c2's own copy.
  ASSERT_EQ(asked.size(), 3u);
  // If 4096 bytes were kept, the second request has to ask for "bytes=4096-". The offset is taken
  // from the file on disk, not from a count in the database.
  EXPECT_EQ(asked[1].header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_FALSE(asked[2].hasHeader("Range"));
  EXPECT_EQ(requestsFor("1.bin").size(), 2u);  // once for each chapter: c1's is not fetched again
  for (const QString& id : {QStringLiteral("c1"), QStringLiteral("c2")}) {
    EXPECT_EQ(row(id)->status, DownloadStatus::done) << id.toStdString();
    EXPECT_EQ(fileRows(id), 2u) << id.toStdString();
  }
  // 3000 + 100000: the bytes kept from before the pause count once, not again when the rest
  // arrives.
  EXPECT_EQ(row(QStringLiteral("c1"))->completedSize, 103000);
}

TEST_F(DownloadEngineTest, PausesNestAndAQueueThatIsIdleWhenPausedStartsNothingUntilTheLastResume) {
  answerFiles({{"1.bin", 1000}});
  await(ctrl->center().pause());
  await(ctrl->center().pause());
  auto c1 = prepared(QStringLiteral("c1"));
  commit({c1});
  await(DatabaseService::rawQuery("SELECT 1"));
  // Two pauses were made, so this first resume leaves one in force and c1 must still not ask for
  // its file list.
  ctrl->center().resume();
  EXPECT_TRUE(ctrl->center().isPaused());
  await(DatabaseService::rawQuery("SELECT 1"));
  EXPECT_TRUE(fileListRequests().empty());
  ctrl->center().resume();
  ctrl->center().resume();  // one too many changes nothing
  EXPECT_FALSE(ctrl->center().isPaused());
  ASSERT_TRUE(drained());
  EXPECT_EQ(row(QStringLiteral("c1"))->status, DownloadStatus::done);
}

// The two ways to fail end in different states: 2 when no API host can be reached, 4 when the
// service answers but refuses.
TEST_F(DownloadEngineTest, AFileListThatCannotBeReachedMarksANetworkErrorAndARefusedOneAFailure) {
  struct Case {
    sample::FaultMode fault;
    qint64 status;
  };
  int n = 0;
  // In the second entry the fault is never set; its kind just leads to the other branch, where an
  // answer with code 600 is installed.
  for (const Case c : {Case{{sample::FaultKind::Refuse, 0}, 2}, Case{{sample::FaultKind::Status, 200}, 4}}) {
    service.clearFaults();
    const QString id = QStringLiteral("f%1").arg(++n);
    auto chapter = prepared(id);
    if (c.fault.kind == sample::FaultKind::Refuse) {
      // All three API hosts refuse, so that turning to another host cannot rescue the request.
      for (int i = 0; i < 3; ++i) service.setFault("api" + std::to_string(i), "", c.fault);
    } else {
      service.setAnswer("/portal/obtainingResources", sample::canned::code(600));
    }
    commit({chapter});
    ASSERT_TRUE(drained());
    EXPECT_EQ(row(id)->status, static_cast<DownloadStatus>(c.status)) << id.toStdString();
  }
}

TEST_F(DownloadEngineTest, StartUpResumesUnfinishedChaptersOfDownloadedBooksOnly) {
  answerFiles({{"1.bin", 1000}});
  // b1 has remote 1 and b2 has remote 0. b3 gets no book row at all, so its chapter has no book to
  // belong to.
  for (const auto& [bookId, remote] : std::vector<std::pair<QString, qint64>>{{"b1", 1}, {"b2", 0}}) {
    LocalBook book{.bookId = bookId, .remote = remote};
    await(DatabaseService::insert(std::move(book)));
  }
  struct Row {
    QString book, chapter;
    qint64 status;
  };
  // Of b1's chapters, those with status 0, 1 and 2 are to be resumed, while 4 (failed) stays as it
  // is. The chapters of b2 and b3 must be left alone although their statuses, 0 and 1, would
  // qualify.
  for (const Row& r : {Row{"b1", "w", 0}, Row{"b1", "r", 1}, Row{"b1", "n", 2}, Row{"b1", "f", 4}, Row{"b2", "i", 0},
                       Row{"b3", "lost", 1}}) {
    LocalChatper c{
        .chapterId = r.chapter, .bookId = r.book, .basePath = base, .status = static_cast<DownloadStatus>(r.status)};
    await(DatabaseService::insert(std::move(c)));
  }
  await(ctrl->processTask());
  // Waits for the queue to begin, since drained() would pass at once on a queue that has not
  // started yet.
  ASSERT_TRUE(spinUntil([&] { return ctrl->center().isRunning(); }));
  ASSERT_TRUE(drained());
  EXPECT_EQ(fileListRequests(), (std::map<std::string, int>{{"n", 1}, {"r", 1}, {"w", 1}}));
  EXPECT_EQ(row(QStringLiteral("f"))->status, DownloadStatus::failed);
}

// The rows a killed run left waiting for their payment: signed out they wait; signed in,
// a chapter the server no longer locks is downloaded, one it still locks goes with its
// row, and a book left with no chapter goes too.
TEST_F(DownloadEngineTest, StartUpSettlesTheRowsLeftWaitingForAPaymentByTheServersLocks) {
  answerFiles({{"1.bin", 1000}});
  // These ids, unlike "b1", are in the sample service's catalogue, whose locks decide what becomes
  // of each chapter.
  for (const QString& bookId : {QStringLiteral("1001"), QStringLiteral("2001")}) {
    LocalBook book{.bookId = bookId, .remote = 1};
    await(DatabaseService::insert(std::move(book)));
  }
  for (const auto& [bookId, chapterId] :
       std::vector<std::pair<QString, QString>>{{"1001", "100101"}, {"1001", "100104"}, {"2001", "200104"}}) {
    // Inserted directly, because prepared() would store the chapter as waiting and not as awaiting
    // payment.
    LocalChatper c{
        .chapterId = chapterId, .bookId = bookId, .basePath = base, .status = DownloadStatus::awaitingPayment};
    await(DatabaseService::insert(std::move(c)));
  }
  await(UserService::setToken(QString()));
  await(ctrl->settleAwaitingPayments());
  EXPECT_EQ(row(QStringLiteral("100104"), QStringLiteral("1001"))->status, DownloadStatus::awaitingPayment)
      << "signed out: left for later";
  // Signed out, the rows are kept without even asking the service for the locks.
  EXPECT_TRUE(service.requestsTo("/portal/bookDetail").empty());

  // The same call is repeated with a token of the catalogue's user, so the sign-in is all that
  // differs between the two results.
  await(UserService::setToken(QString::fromStdString(service.catalogue().tokenFor(sample::ids::kUserMobile))));
  await(ctrl->settleAwaitingPayments());
  ASSERT_TRUE(drained());
  // A request for 100104 or 200104 here would mean that a chapter still locked had been sent to
  // the download queue.
  EXPECT_EQ(fileListRequests(), (std::map<std::string, int>{{"100101", 1}}));
  EXPECT_EQ(row(QStringLiteral("100101"), QStringLiteral("1001"))->status, DownloadStatus::done);
  EXPECT_FALSE(row(QStringLiteral("100104"), QStringLiteral("1001"))) << "still locked: no row that would download it";
  EXPECT_FALSE(row(QStringLiteral("200104"), QStringLiteral("2001")));
  // Book 2001 had the one chapter, so it goes with it; 1001 keeps 100101 and therefore stays.
  LocalBook novel{.bookId = QStringLiteral("2001")};
  EXPECT_EQ(await(DatabaseService::count(std::move(novel))), 0) << "a book left with no chapter goes";
  LocalBook comic{.bookId = QStringLiteral("1001")};
  EXPECT_EQ(await(DatabaseService::count(std::move(comic))), 1);
  // Signs out again, so that this test's token is not left set for what runs next.
  await(UserService::setToken(QString()));
}

}  // namespace
}  // namespace download_testing
