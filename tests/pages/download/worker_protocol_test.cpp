// The worker host against small workers of the test's own: the handshake and
// its time-out, one worker for overlapping starts, answers paired by request
// id, cancel and close, and errors thrown inside a worker.

#include "pages/download/isolate/isolate_main.h"
#include "pages/download/isolate/message_port.h"
#include "platform/clock.h"
#include "support/async.h"
#include "support/qt_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>

using testing_support::await;
using testing_support::spinUntil;

namespace {

// Counts the workers spawned, while the tests below drive one host through its whole life. An
// entry point builds a worker, which sends its port to the host; after that handshake commands
// travel to the port, and progress, answers and errors come back through the two ports the worker
// was given. The count is atomic because entry points run on the workers' threads and the tests
// read it on their own. A job needs a finished start, and each test waits for ended workers before
// its host goes.
std::atomic<int> g_spawned{0};

LocalChatper chapterRow(const QString& id) { return LocalChatper{.chapterId = id, .bookId = QStringLiteral("b")}; }

// The file list stays empty: the workers here look only at the chapter.
DownloadAddCommand add(const QString& id) { return DownloadAddCommand{{}, chapterRow(id)}; }

// Answers an add command at once, unless its chapter id starts with "hold":
// then only when a cancel for it comes. "throw" ends the worker with an error.
class EchoWorker final : public QObject {
 public:
  // Sends the same port `ports` times. The first completes the handshake; a second one lets a test
  // show that the host ignores it.
  EchoWorker(SendPort host, SendPort errors, int ports) : host_(std::move(host)), errors_(std::move(errors)) {
    inbox_ = new MessagePort([this](WorkerMessage m) { onMessage(std::move(m)); }, this);
    for (int i = 0; i < ports; ++i) host_.send(WorkerMessage{inbox_->sendPort()});
  }

 private:
  void onMessage(WorkerMessage message) {
    if (auto* command = std::get_if<DownloadAddCommand>(&message.value)) {
      const QString id = command->localChatper.chapterId.value_or(QString());
      if (id == QLatin1String("throw")) {
        // The error goes out by the error port and the job gets no answer, so its commit can end
        // only when the host closes.
        errors_.send(WorkerMessage{QStringLiteral("boom")});
        return;
      }
      // Sent before the check for "hold", so a held job reports progress too, and ahead of the
      // result in all other cases.
      host_.send(WorkerMessage{ResourceProgress{command->localChatper, {}}});
      if (id.startsWith(QLatin1String("hold"))) {
        held_.push_back(*command);
        return;
      }
      command->localChatper.status = DownloadStatus::done;
      // Returns the very command that came in, so whatever the host uses to pair an answer with
      // its request comes back with it.
      host_.send(WorkerMessage{HandlerResult{HandlerResult::Kind::result, *command, {}}});
    } else if (auto* cancel = std::get_if<WorkerCancelCommand>(&message.value)) {
      // Answers the first held job with this chapter id. When none matches nothing is sent, so a
      // host that waited here would wait in vain.
      for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->localChatper.chapterId != cancel->localChatper.chapterId) continue;
        it->localChatper.cancelled = true;
        host_.send(WorkerMessage{HandlerResult{HandlerResult::Kind::cancelError, *it, {}}});
        // Erasing invalidates the iterator, so the loop has to be left at once.
        held_.erase(it);
        break;
      }
    } else if (std::holds_alternative<WorkerStop>(message.value)) {
      // The handler runs on the worker's own thread, so this ends that thread's event loop.
      QThread::currentThread()->quit();
    }
  }

  SendPort host_;
  SendPort errors_;
  MessagePort* inbox_;
  std::vector<DownloadAddCommand> held_;
};

WorkerEntryPoint echo(int ports = 1) {
  return [ports](SendPort host, SendPort errors) -> std::unique_ptr<QObject> {
    ++g_spawned;
    return std::make_unique<EchoWorker>(std::move(host), std::move(errors), ports);
  };
}

// Spawns a worker that lives but never sends a port, so a start can end only by its time-out.
WorkerEntryPoint silent() {
  return [](SendPort, SendPort) -> std::unique_ptr<QObject> {
    ++g_spawned;
    return std::make_unique<QObject>();
  };
}

// A task's failure as text, or "" when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<T>&& task) {
  try {
    await(std::move(task));
  } catch (const std::exception& error) {
    // A host error arrives here as its message; anything not derived from std::exception would
    // pass through and fail the test.
    return QString::fromUtf8(error.what());
  }
  return QString();
}

class WorkerProtocolTest : public ::testing::Test {
 protected:
  // The counter is shared by all tests in the program, so each one starts from zero.
  void SetUp() override { g_spawned = 0; }
  // Done here rather than in the test, so that a scaled clock does not reach later tests when an
  // assertion ends one early.
  void TearDown() override { platform::Clock::reset(); }
};

TEST_F(WorkerProtocolTest, AWorkerThatNeverSendsItsPortFailsTheStartAndALaterStartSpawnsAfresh) {
  platform::Clock::setPeerScale(1000);  // the 10 s wait passes in 10 ms
  std::atomic<bool> quiet = true;       // read on the workers' threads
  IsolateMain host(
      QStringLiteral("TestWorker"), [&quiet](SendPort h, SendPort e) { return quiet ? silent()(h, e) : echo()(h, e); },
      QStringLiteral("结束:"));
  EXPECT_EQ(failureOf(host.start()), QStringLiteral("等待 SendPort 超时"));
  EXPECT_FALSE(host.isRunning());
  // On a loaded machine the silent worker's thread may not have run its entry before
  // 10 ms of scaled time ran out: let it end first, so that it cannot become the echo.
  host.waitForEndedWorkers();
  // Taken only now, when the silent worker can no longer add to it; the check below then counts
  // just the second start.
  const int spawnedBefore = g_spawned;
  // The worker that answers has the whole 10 s to send its port.
  platform::Clock::reset();
  quiet = false;
  EXPECT_EQ(failureOf(host.start()), QString());
  EXPECT_TRUE(host.isRunning());
  EXPECT_EQ(g_spawned, spawnedBefore + 1) << "a worker of its own";
  // A full round trip shows that the host took the new worker's port, not merely that it calls
  // itself running.
  const HandlerResult answer = await(host.commit(add(QStringLiteral("c1"))));
  EXPECT_EQ(answer.chapter().status, DownloadStatus::done);
  host.close();
  host.waitForEndedWorkers();
}

TEST_F(WorkerProtocolTest, StartsThatOverlapTheHandshakeShareOneWorker) {
  IsolateMain host(QStringLiteral("TestWorker"), echo(), QStringLiteral("结束:"));
  int started = 0;
  auto starting = [&]() -> QCoro::Task<> {
    co_await host.start();
    ++started;
  };
  // Both starts run up to their first wait before any event is handled, so the second meets the
  // handshake of the first still open.
  auto first = starting();
  auto second = starting();
  ASSERT_TRUE(spinUntil([&] { return started == 2; }));
  EXPECT_EQ(g_spawned, 1);
  host.close();
  host.waitForEndedWorkers();
}

TEST_F(WorkerProtocolTest, AnswersArePairedByRequestIdAndProgressComesFirstWhileALaterPortIsIgnored) {
  IsolateMain host(QStringLiteral("TestWorker"), echo(/*ports=*/2), QStringLiteral("结束:"));
  QStringList seen;
  host.setProgressHandler([&](const ResourceProgress& p) { seen << p.chapter.chapterId.value_or(QString()); });
  await(host.start());
  const HandlerResult a = await(host.commit(add(QStringLiteral("a"))));
  const HandlerResult b = await(host.commit(add(QStringLiteral("b"))));
  EXPECT_EQ(a.chapter().chapterId, QStringLiteral("a"));
  EXPECT_EQ(b.chapter().chapterId, QStringLiteral("b"));
  // Checked without waiting: when a commit returns, the progress sent before its answer has
  // already been handled.
  EXPECT_EQ(seen, QStringList({"a", "b"}));
  EXPECT_FALSE(host.hasPending());
  host.close();
  host.waitForEndedWorkers();
}

TEST_F(WorkerProtocolTest, CancelWaitsForAPendingJobAndReturnsAtOnceForOneThatIsNot) {
  IsolateMain host(QStringLiteral("TestWorker"), echo(), QStringLiteral("结束:"));
  await(host.start());
  std::optional<HandlerResult> held;
  auto holding = [&]() -> QCoro::Task<> { held = co_await host.commit(add(QStringLiteral("hold1"))); };
  auto running = holding();
  // Without this wait the cancel below might find nothing pending yet and return at once, leaving
  // the job held.
  ASSERT_TRUE(spinUntil([&] { return host.hasPending(); }));
  await(host.cancel(chapterRow(QStringLiteral("other"))));  // not pending: at once
  // The cancel for another chapter must neither end this job nor wait for it.
  EXPECT_FALSE(held);
  await(host.cancel(chapterRow(QStringLiteral("hold1"))));
  // Set as soon as cancel returns, so the host waits for the job's own answer and not just until
  // the command is sent.
  ASSERT_TRUE(held);
  EXPECT_EQ(held->kind, HandlerResult::Kind::cancelError);
  EXPECT_TRUE(held->chapter().cancelled);
  host.close();
  host.waitForEndedWorkers();
}

TEST_F(WorkerProtocolTest, ClosingFailsWhatIsPendingAndAnErrorInTheWorkerClosesTheHost) {
  IsolateMain host(QStringLiteral("TestWorker"), echo(), QStringLiteral("结束:"));
  await(host.start());
  QString failure;
  auto holding = [&]() -> QCoro::Task<> {
    try {
      co_await host.commit(add(QStringLiteral("hold2")));
    } catch (const IsolateError& error) {
      failure = error.message();
    }
  };
  auto running = holding();
  ASSERT_TRUE(spinUntil([&] { return host.hasPending(); }));
  host.close();
  // The pending list is empty as soon as close returns, but the waiting coroutine may get its
  // exception later, hence the spin that follows.
  EXPECT_FALSE(host.hasPending());
  ASSERT_TRUE(spinUntil([&] { return !failure.isEmpty(); }));
  EXPECT_EQ(failure, QStringLiteral("TestWorker isolate 被关闭"));
  // After a close a new job fails instead of waiting for a worker that is gone; only the presence
  // of a message is checked.
  EXPECT_EQ(failureOf(host.commit(add(QStringLiteral("late")))).isEmpty(), false);

  // A closed host can be started again and gets a new worker.
  await(host.start());
  // Otherwise the spin below would end at once on the text left by the first failure.
  failure.clear();
  auto thrown = [&]() -> QCoro::Task<> {
    try {
      co_await host.commit(add(QStringLiteral("throw")));
    } catch (const IsolateError& error) {
      failure = error.message();
    }
  };
  auto crashing = thrown();
  ASSERT_TRUE(spinUntil([&] { return !failure.isEmpty(); }));
  // The same text as after an ordinary close: the worker's own "boom" does not reach the one who
  // waits for the job.
  EXPECT_EQ(failure, QStringLiteral("TestWorker isolate 被关闭"));
  // Nobody called close this time; the error alone brought the host down.
  EXPECT_FALSE(host.isRunning());
  host.waitForEndedWorkers();
}

}  // namespace
