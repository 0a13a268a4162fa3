// The download worker against the sample service: bytes on disk equal the
// served bytes, ranged continuation (206 appended only where the file ends, 200
// rewritten, 416 for a complete file), bodies cut short, refused files, cancel
// and file names that would leave the chapter's folder.

#include "download_fixture.h"
#include "pages/download/worker/handle_progress.h"
#include "support/small_disk.h"

#include <cerrno>

namespace download_testing {
namespace {

// Runs download jobs through a worker host and judges them from three sides: the answer a job ends
// with, the bytes on disk and the requests the service logged. Progress reports pile up in one
// vector, where a report without rows is a step inside a file and a report with rows names
// finished files. A test serves blobs, may leave a part file or set a fault, then commits a job
// and waits for its answer. The host has to be started before a job, and closed with its threads
// ended before the base fixture is torn down.
class DownloadWorkerTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    host.setProgressHandler([this](const ResourceProgress& p) { progress.push_back(p); });
    await(host.start());
  }
  void TearDown() override {
    host.close();
    // Waits for the worker's thread to end, so that nothing is still fetching or writing while the
    // base fixture is torn down.
    host.waitForEndedWorkers();
    DownloadTest::TearDown();
  }

  HandlerResult run(QList<ObtainingResourcesResponse> files, LocalChatper c = {}) {
    // A default chapter carries no id and is replaced by the fixture's own; one with an id, even
    // "..", goes to the worker as it is.
    if (!c.chapterId) c = chapter();
    // Makes rows() and steps() speak of this job alone when a test runs several.
    progress.clear();
    return await(host.commit(DownloadAddCommand{std::move(files), c}));
  }
  // Counts the reports sent while a file was still coming; the report that ends a file carries a
  // row and is left out.
  int steps() const {
    return int(std::count_if(progress.begin(), progress.end(), [](const auto& p) { return p.rows.empty(); }));
  }
  std::vector<LocalResources> rows() const {
    std::vector<LocalResources> out;
    for (const auto& p : progress) out.insert(out.end(), p.rows.begin(), p.rows.end());
    return out;
  }

  testing_support::FaultyDisk disk;  // outlives the worker that writes through it
  IsolateMain host{QStringLiteral("DownloadWorker"), DownloadIsolateThread::downloadWorkerEntrypoint(disk),
                   QStringLiteral("下载结束:")};
  // Destroyed before `host`, although the host's handler appends to it, so the close and the wait
  // in TearDown have to come first.
  std::vector<ResourceProgress> progress;
};

TEST_F(DownloadWorkerTest, FilesOfAMiBOrMoreReportOncePerMiBAndEveryFileWhenItIsDone) {
  struct Case {
    size_t size;
    int steps;
  };
  // 900 KiB stays under one MiB and gives no step. 3 MiB gives two, not three: the last MiB ends
  // the file, and the end is reported by its row.
  for (const Case c : {Case{900 * 1024, 0}, Case{3 * 1024 * 1024, 2}}) {
    const std::string bytes = pattern(c.size, unsigned(c.size));
    const std::string name = "f" + std::to_string(c.size) + ".bin";
    putBlob(name, bytes);
    const HandlerResult answer = run({file(name, qint64(c.size))});
    EXPECT_EQ(answer.kind, HandlerResult::Kind::result) << c.size;
    EXPECT_EQ(answer.chapter().status, DownloadStatus::done);
    EXPECT_EQ(steps(), c.steps) << c.size;
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].size, qint64(c.size));
    EXPECT_EQ(answer.chapter().completedSize, qint64(c.size));
    EXPECT_EQ(answer.chapter().size, qint64(c.size));
    EXPECT_EQ(readFile(placeOf(name)), QByteArray::fromStdString(bytes));
    const auto sent = requestsFor(name);
    ASSERT_EQ(sent.size(), 1u);
    // Nothing of this file is on disk yet, so there is no offset to continue from.
    EXPECT_FALSE(sent[0].hasHeader("Range"));
    EXPECT_FALSE(sent[0].hasHeader("token"));
    EXPECT_FALSE(sent[0].header("User-Agent").empty());
  }
}

TEST_F(DownloadWorkerTest, APartFileIsContinuedWithARangeOrRewrittenWhenTheServerSendsItWhole) {
  const std::string bytes = pattern(300000);
  putBlob("p.bin", bytes);
  // The first route honours the range and sends the missing 200000 bytes; the second sends all
  // 300000 whatever was asked.
  for (const std::string route : {"blob", "whole"}) {
    service.clearLog();
    // What a failed attempt left: the first 100000 bytes, with a wrong tail when
    // the server will send the whole file anyway.
    std::string part = bytes.substr(0, 100000);
    // On the second pass the finished file of the first still lies here and is replaced by the
    // part, or the request would not start at 100000.
    writeFile(placeOf("p.bin"), part);
    const HandlerResult answer = run({file("p.bin", qint64(bytes.size()), route)});
    EXPECT_EQ(answer.chapter().status, DownloadStatus::done) << route;
    // Appending the whole answer to the part would give 400000 bytes, and keeping only the ranged
    // answer 200000; either would fail here.
    EXPECT_EQ(readFile(placeOf("p.bin")), QByteArray::fromStdString(bytes)) << route;
    if (route == "blob") {
      const auto sent = requestsFor("p.bin", route);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].header("Range"), "bytes=100000-");
    } else {
      EXPECT_EQ(wholeRanges, QList<QByteArray>({"bytes=100000-"}));
    }
    // The size recorded is that of the whole file, even when this run fetched only the last 200000
    // bytes.
    EXPECT_EQ(rows().at(0).size, qint64(bytes.size()));
  }
}

TEST_F(DownloadWorkerTest, ABodyCutShortIsNeverDoneAndTheNextRunContinuesWhereItEnded) {
  const std::string bytes = pattern(200000);
  putBlob("cut.bin", bytes);
  // Stays in force until clearFaults, so the retries are cut short too and the job runs out of
  // attempts.
  service.setFault("static", "/blob/cut.bin", sample::FaultMode{sample::FaultKind::Cut, 50000});
  const HandlerResult cut = run({file("cut.bin", qint64(bytes.size()))});
  EXPECT_EQ(cut.kind, HandlerResult::Kind::connectionError);
  EXPECT_EQ(cut.chapter().status, DownloadStatus::networkError);
  // A row stands for a finished file, so a job that ends in mid-file must not report one.
  EXPECT_TRUE(rows().empty());
  // Each attempt goes on where the one before ended (the HTTP stack may send one
  // of them twice), so what is on disk is a prefix of the file.
  const auto attempts = requestsFor("cut.bin");
  ASSERT_GE(attempts.size(), size_t(DownloadIsolateThread::kAttempts));
  EXPECT_FALSE(attempts[0].hasHeader("Range"));
  // rfind from position 0 only tests for a prefix: the offset itself depends on how much the
  // earlier attempts left.
  EXPECT_EQ(attempts.back().header("Range").rfind("bytes=", 0), 0u);
  const QByteArray kept = readFile(placeOf("cut.bin"));
  // The lower bound shows that a failed job keeps its part file, the upper one that the file is
  // not whole; the exact length between them is left open.
  ASSERT_GE(kept.size(), 50000);
  ASSERT_LT(kept.size(), qsizetype(bytes.size()));
  EXPECT_EQ(kept, QByteArray::fromStdString(bytes.substr(0, size_t(kept.size()))));

  service.clearFaults();
  // Without this, at(0) below would find the first request of the cut run, which has no Range.
  service.clearLog();
  const HandlerResult resumed = run({file("cut.bin", qint64(bytes.size()))});
  EXPECT_EQ(resumed.chapter().status, DownloadStatus::done);
  // With 150000 bytes kept, for example, the request must ask for "bytes=150000-".
  EXPECT_EQ(requestsFor("cut.bin").at(0).header("Range"), "bytes=" + std::to_string(kept.size()) + "-");
  EXPECT_EQ(readFile(placeOf("cut.bin")), QByteArray::fromStdString(bytes));
}

TEST_F(DownloadWorkerTest, ACompleteFileIsAcceptedOnA416AndALongerOneIsFetchedAgainFromTheStart) {
  const std::string bytes = pattern(40000);
  putBlob("done.bin", bytes);
  writeFile(placeOf("done.bin"), bytes);
  const HandlerResult complete = run({file("done.bin", qint64(bytes.size()))});
  EXPECT_EQ(complete.chapter().status, DownloadStatus::done);
  // The last byte on disk is number 39999, so this range starts just past the end of the served
  // file, which is what a 416 answers.
  EXPECT_EQ(requestsFor("done.bin").at(0).header("Range"), "bytes=40000-");
  EXPECT_EQ(rows().at(0).size, qint64(bytes.size()));
  EXPECT_EQ(readFile(placeOf("done.bin")), QByteArray::fromStdString(bytes));

  service.clearLog();
  // Makes 40028 bytes. A range from there would lie past the end as well and could not be told
  // from a complete file by a 416, so the length has to be noticed before asking.
  writeFile(placeOf("done.bin"), bytes + "left over from an older file");
  const HandlerResult longer = run({file("done.bin", qint64(bytes.size()))});
  EXPECT_EQ(longer.chapter().status, DownloadStatus::done);
  EXPECT_FALSE(requestsFor("done.bin").at(0).hasHeader("Range"));
  EXPECT_EQ(readFile(placeOf("done.bin")), QByteArray::fromStdString(bytes));
}

TEST_F(DownloadWorkerTest, ARefusedFileEndsTheJobFailedWithTheFilesBeforeItRecorded) {
  putBlob("1.bin", pattern(1000, 1));
  putBlob("3.bin", pattern(1000, 3));
  // On disk but not in the service: its request is refused, while the seven bytes here must
  // survive.
  writeFile(placeOf("2.bin"), "partial");
  const HandlerResult answer =
      run({file("1.bin", 1000, "blob", 1), file("2.bin", 1000, "blob", 2), file("3.bin", 1000, "blob", 3)});
  // A refusal is still an answer from the server, so the job ends with a result whose status is
  // failed; a lost connection gives connectionError instead.
  EXPECT_EQ(answer.kind, HandlerResult::Kind::result);
  EXPECT_EQ(answer.chapter().status, DownloadStatus::failed);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].fileName, QStringLiteral("1.bin"));
  EXPECT_EQ(answer.chapter().completedNum, 1);
  // Files are fetched in the order given, and the refused one stops the job before this one is
  // asked for.
  EXPECT_TRUE(requestsFor("3.bin").empty());
  EXPECT_EQ(readFile(placeOf("2.bin")), QByteArray("partial"));
}

TEST_F(DownloadWorkerTest, ACancelStopsTheRunningTransferAndKeepsTheFilesDoneBefore) {
  putBlob("a.bin", pattern(1000, 1));
  putBlob("slow.bin", pattern(4000, 2));
  // Dripping keeps the transfer open long enough for the cancel to arrive in the middle of it.
  service.setFault("static", "/blob/slow.bin", sample::FaultMode{sample::FaultKind::Drip, 20});
  std::optional<HandlerResult> answer;
  QList<ObtainingResourcesResponse> files;
  files << file("a.bin", 1000) << file("slow.bin", 4000);
  // run() would block until the job ends, so the commit waits in a coroutine. It refers to these
  // locals through the lambda, which therefore has a name and outlives it.
  auto job = [&]() -> QCoro::Task<> {
    DownloadAddCommand command{files, chapter()};
    HandlerResult result = co_await host.commit(std::move(command));
    answer = std::move(result);
  };
  auto running = job();
  // Once slow.bin is asked for, a.bin before it is done, and the cancel is sure to meet a running
  // transfer.
  ASSERT_TRUE(spinUntil([&] { return !requestsFor("slow.bin").empty(); }));
  await(host.cancel(chapter()));
  // Checked without another wait: cancel returns only after the job has given its answer.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, HandlerResult::Kind::cancelError);
  EXPECT_TRUE(answer->chapter().cancelled);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].fileName, QStringLiteral("a.bin"));
}

TEST_F(DownloadWorkerTest, NamesAndIdsThatWouldLeaveTheChapterFolderFailTheJobWithoutWriting) {
  putBlob("x.bin", pattern(100));
  for (const QString& bad : QStringList{"../x.bin", "/tmp/x.bin", ""}) {
    ObtainingResourcesResponse f = file("x.bin", 100);
    // Only the name on disk changes; x.bin itself is served, so the failure has to come from the
    // name.
    f.fileName = bad;
    const HandlerResult answer = run({f});
    EXPECT_EQ(answer.kind, HandlerResult::Kind::unknownError) << bad.toStdString();
    EXPECT_EQ(answer.chapter().status, DownloadStatus::failed);
  }
  LocalChatper escaping = chapter(QStringLiteral(".."));
  const HandlerResult answer = run({file("x.bin", 100)}, escaping);
  EXPECT_EQ(answer.kind, HandlerResult::Kind::unknownError);
  // The log is not cleared in this test, so this covers all four jobs: each is refused before a
  // request goes out.
  EXPECT_TRUE(requestsFor("x.bin").empty());
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/b1/x.bin")));
}

// The disk fills while a file comes: the job fails with the reason, what was on
// disk before stays, and once there is room the next run continues from it.
TEST_F(DownloadWorkerTest, AFullDiskFailsTheJobWithItsReasonKeepsWhatWasOnDiskAndTheNextRunContinues) {
  const std::string bytes = pattern(300000);
  putBlob("full.bin", bytes);
  const QString place = placeOf("full.bin");
  writeFile(place, bytes.substr(0, 100000));
  // A write may end at byte 150000 but not beyond. From the part's 100000 bytes, a write of 50000
  // passes and one of 50001 gets ENOSPC; other paths are left alone.
  disk.setFault([place](const QString& path, qint64 offset, qint64 size) {
    return path == place && offset + size > 150000 ? ENOSPC : 0;
  });
  const HandlerResult full = run({file("full.bin", qint64(bytes.size()))});
  disk.makeRoom();
  EXPECT_EQ(full.kind, HandlerResult::Kind::unknownError);
  EXPECT_EQ(full.chapter().status, DownloadStatus::failed);
  // Only the beginning of the text, which says that disk space is short, is fixed here.
  EXPECT_TRUE(full.error.startsWith(QStringLiteral("磁盘空间不足"))) << full.error.toStdString();
  EXPECT_TRUE(rows().empty()) << "a file cut short is never done";
  const QByteArray kept = readFile(place);
  ASSERT_GE(kept.size(), 100000) << "what was on disk before stays";
  EXPECT_EQ(kept, QByteArray::fromStdString(bytes.substr(0, size_t(kept.size()))));

  service.clearLog();
  const HandlerResult resumed = run({file("full.bin", qint64(bytes.size()))});
  EXPECT_EQ(resumed.chapter().status, DownloadStatus::done);
  // The offset comes from the file as it was found, since how much was written before the disk
  // filled depends on the size of the writes.
  EXPECT_EQ(requestsFor("full.bin").at(0).header("Range"), "bytes=" + std::to_string(kept.size()) + "-");
  EXPECT_EQ(readFile(place), QByteArray::fromStdString(bytes));
}

}  // namespace
}  // namespace download_testing
