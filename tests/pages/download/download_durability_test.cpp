// A download killed with SIGKILL halfway: the bytes on disk stay, the next run
// asks for the rest with "Range" and the file ends equal to the served bytes.
// The killed side is this test program itself, started again as a child that
// runs only the disabled child case below.

#include "download_fixture.h"

#include <QProcess>

#include <csignal>

namespace download_testing {
namespace {

constexpr char kUrlVariable[] = "ORVELLE_DURABILITY_URL";
constexpr char kBaseVariable[] = "ORVELLE_DURABILITY_BASE";
constexpr size_t kSize = 400000;

// Runs in the child: downloads the file and waits to be killed.
TEST(DurabilityChild, DISABLED_DownloadsUntilKilled) {
  const QString url = qEnvironmentVariable(kUrlVariable);
  const QString base = qEnvironmentVariable(kBaseVariable);
  ASSERT_FALSE(url.isEmpty());
  IsolateMain host(QStringLiteral("DownloadWorker"), DownloadIsolateThread::downloadWorkerEntrypoint(),
                   QStringLiteral("下载结束:"));
  await(host.start());
  ObtainingResourcesResponse file;
  file.url = url;
  file.fileName = QStringLiteral("big.bin");
  file.size = qint64(kSize);
  DownloadAddCommand command{{file}, LocalChatper{.chapterId = "c1", .bookId = "b1", .basePath = base}};
  await(host.commit(std::move(command)));
  FAIL() << "the download should not end before the kill";
}

class DurabilityTest : public DownloadTest {};

TEST_F(DurabilityTest, AKilledDownloadIsResumedWithARangeAndEndsEqualToTheServedBytes) {
  const std::string bytes = pattern(kSize, 99);
  putBlob("big.bin", bytes);
  // 16 bytes a millisecond: long enough to be killed halfway.
  service.setFault("static", "/blob/big.bin", sample::FaultMode{sample::FaultKind::Drip, 1});
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kUrlVariable, file("big.bin", qint64(kSize)).url.value());
  environment.insert(kBaseVariable, base);
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DurabilityChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(child.waitForStarted());
  const QString place = placeOf("big.bin");
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(place).size() >= 16000; }));
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished());
  const qint64 kept = QFileInfo(place).size();
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, qint64(kSize));
  EXPECT_EQ(readFile(place), QByteArray::fromStdString(bytes.substr(0, size_t(kept))));

  service.clearFaults();
  service.clearLog();
  IsolateMain host(QStringLiteral("DownloadWorker"), DownloadIsolateThread::downloadWorkerEntrypoint(),
                   QStringLiteral("下载结束:"));
  await(host.start());
  DownloadAddCommand command{{file("big.bin", qint64(kSize))}, chapter()};
  const HandlerResult answer = await(host.commit(std::move(command)));
  host.close();
  host.waitForEndedWorkers();
  EXPECT_EQ(answer.chapter().status, DownloadStatus::done);
  const auto sent = requestsFor("big.bin");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(readFile(place), QByteArray::fromStdString(bytes));
}

}  // namespace
}  // namespace download_testing
