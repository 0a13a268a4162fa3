// The support chat holding 2,000 stored lines (a real SQLite file), beside its goals:
// interface-thread time of one poll (at most 4 ms), the longest frame while typing
// (at most 16.7 ms) and resident memory over 100 polls (flat within 2 MB).
// Counters: ui_ms_per_poll (quiet polls), ui_ms_new_line (a poll that brings a line),
// max_frame_ms, rss_growth_kb.

#include "common/services/message_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "data/modle/local_message_body.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/message/controller/dialogue_chat_controller.h"
#include "pages/message/dialogue_chat_page.h"
#include "pages/message/utils/message_event_type.h"
#include "platform/services.h"
#include "support/resident_memory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kLines = 2000;
const QString kMe = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10000");

// CPU time of the calling (interface) thread: waits for the database thread cost nothing.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <typename T>
T wait(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

struct Chat {
  QTemporaryDir dir;
  QString subject = dialogueSubject(kMe);
  qint64 nextMessageId = 1;
  QDateTime time = QDateTime(QDate(2024, 5, 1), QTime(8, 0));

  Chat() {
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    wait(StorageService::init());
    platform::Services::put(std::make_unique<UserService>());
    UserService::to().saveProfile(QvUser{.userId = kMe, .nickname = QStringLiteral("书友")});
    wait(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
    std::vector<LocalMessageBody> rows;
    for (int i = 0; i < kLines; ++i) rows.push_back(line(i % 3 == 0));
    wait(DatabaseService::insertBatch(std::move(rows)));
  }
  LocalMessageBody line(bool mine) {
    time = time.addSecs(97);
    return LocalMessageBody{
        .messageId = nextMessageId++,
        .subject = subject,
        .noticeTime = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        .content = QStringLiteral("第%1句：今天读到哪一章了？后面的故事更精彩。").arg(nextMessageId),
        .status = 0,
        .fromUserId = mine ? kMe : kPeer};
  }
  void addLine() { wait(DatabaseService::insert(line(false))); }
};

Chat& chat() {
  static Chat* c = new Chat;
  return *c;
}

struct OpenPage {
  DialogueChatPage page;
  OpenPage()
      : page(UserService::to(),
             new DialogueChatController(UserService::to(), MessageService::to(), chat().subject, kPeer,
                                        []() -> QCoro::Task<> { co_return; }),
             QStringLiteral("联系客服"), QString()) {
    page.resize(375, 812);
    page.show();
    while (!page.controller()->initialMaxId()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  }
  // Posted work of the last change (deferred deletes, layout, paint) done.
  void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    page.repaint();
  }
  // One poll, waiting for its database read without spending interface-thread time,
  // and then what it caused (deferred deletes, layout, the paint of what it changed):
  // a poll that changed nothing paints nothing.
  double poll() {
    const double start = threadCpuMs();
    QCoro::Task<> task = page.controller()->poll();
    while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A few passes: what one pass posts (the scroll to the newest line after the
    // layout, then the paint of the jump) runs in the next.
    for (int pass = 0; pass < 4; ++pass) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    return threadCpuMs() - start;
  }
};

void BM_ChatPollWithTwoThousandLines(benchmark::State& state) {
  chat();
  OpenPage open;
  double quiet = 0, fresh = 0;
  int quietPolls = 0, freshPolls = 0;
  for (auto _ : state) {
    quiet += open.poll();
    ++quietPolls;
    state.PauseTiming();
    chat().addLine();
    state.ResumeTiming();
    fresh += open.poll();
    ++freshPolls;
  }
  state.counters["ui_ms_per_poll"] = quietPolls ? quiet / quietPolls : 0;
  state.counters["ui_ms_new_line"] = freshPolls ? fresh / freshPolls : 0;
}
BENCHMARK(BM_ChatPollWithTwoThousandLines)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ChatTypingFrames(benchmark::State& state) {
  chat();
  OpenPage open;
  QPlainTextEdit* input = open.page.input();
  input->setFocus();
  double worst = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    for (const QChar c : QStringLiteral("我想问一下充值以后多久到账呢谢谢")) {
      QElapsedTimer frame;
      frame.start();
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(input, &press);
      QCoreApplication::processEvents();
      open.page.repaint();
      const double ms = frame.nsecsElapsed() / 1e6;
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
    }
    input->clear();
  }
  state.counters["max_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? total / frames : 0;
}
BENCHMARK(BM_ChatTypingFrames)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ChatResidentOverAHundredPolls(benchmark::State& state) {
  chat();
  OpenPage open;
  long growth = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) open.poll();  // caches warm
    const long before = bench_support::residentKb();
    for (int i = 0; i < 100; ++i) open.poll();
    growth = bench_support::residentKb() - before;
  }
  state.counters["rss_growth_kb"] = static_cast<double>(growth);
}
BENCHMARK(BM_ChatResidentOverAHundredPolls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
