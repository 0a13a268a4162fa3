// The client's start, timed as a user sees it: from starting the process to the
// bottom tabs painted, against a running sample service, each time in a fresh
// home (a first launch). Beside it, in the same run, an empty Qt window's start
// to its first frame: the floor that any Qt program pays.
//   client_ms   start to tabs shown (also the benchmark's time)
//   window_ms   start to an empty window's first frame
//   ratio       client_ms / window_ms
//   client_cpu_ms, window_cpu_ms   processor time the child spent until then,
//               all its threads: on a loaded machine the wall times wait for
//               the processor too, this does not
//   client_ui_cpu_ms   the part of it spent on the interface thread
//   client_window_frame_ms  start to the client window's first frame, the loading
//               face: preferences, configuration, fonts, database and the root
//               view; what follows it to client_ms is the page configuration's
//               answer, the tabs' making and their frame

#include "common/widgets/application_bottom_bar_page.h"
#include "pages/global/startup.h"
#include "support/child_process.h"
#include "support/client_child.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr char kShown[] = "shown";
constexpr char kFrame[] = "frame";
constexpr int kTimeoutMs = 60'000;

double cpuMs(clockid_t clock) {
  timespec spent{};
  clock_gettime(clock, &spent);
  return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

// Tells the parent when the first widget is painted, and once a widget that
// `painted` accepts is painted for the first time, with the processor time spent
// until then; then ends the process at once: nothing after that is measured.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(std::function<bool(QObject*)> painted) : painted_(std::move(painted)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (!framed_) {
      framed_ = true;
      std::printf("%s\n", kFrame);
      std::fflush(stdout);
    }
    if (painted_(watched)) {
      std::printf("%s %.3f %.3f\n", kShown, cpuMs(CLOCK_PROCESS_CPUTIME_ID), cpuMs(CLOCK_THREAD_CPUTIME_ID));
      std::fflush(stdout);
      std::_Exit(0);
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> painted_;
  bool framed_ = false;
};

bool insideTabs(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (qobject_cast<ApplicationBottomBarPage*>(o)) return true;
  }
  return false;
}

// The client as its main starts it, with the roots the parent gives.
int clientMain(int, char**) {
  if (!bench_support::takeRootsFromArguments()) {
    std::fputs("startup_bench: malformed roots\n", stderr);
    return 2;
  }
  FirstFrame frame(insideTabs);
  qApp->installEventFilter(&frame);
  Startup::launch();
  return QApplication::exec();
}

int windowMain(int, char**) {
  QWidget window;
  FirstFrame frame([&window](QObject* o) { return o == &window; });
  window.installEventFilter(&frame);
  window.resize(375, 812);
  window.show();
  return QApplication::exec();
}

const bool registered =
    bench_support::registerChild("client", clientMain) && bench_support::registerChild("window", windowMain);

struct Start {
  double firstFrameMs = 0;
  double wallMs = 0;
  double cpuMs = 0;
  double uiCpuMs = 0;
};

// From starting the child to its first frame, in a fresh home; none when it
// failed or took too long.
std::optional<Start> timeChild(const QString& child, const QStringList& arguments) {
  QTemporaryDir home;
  QProcess process;
  process.setProcessEnvironment(bench_support::freshHome(home.path()));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer elapsed;
  elapsed.start();
  process.start(QCoreApplication::applicationFilePath(), QStringList{"--child=" + child} + arguments);
  std::optional<Start> start;
  double firstFrameMs = 0;
  while (elapsed.elapsed() < kTimeoutMs) {
    if (process.canReadLine() || process.waitForReadyRead(kTimeoutMs)) {
      const double wallMs = double(elapsed.nsecsElapsed()) / 1e6;
      const QList<QByteArray> fields = process.readLine().simplified().split(' ');
      if (fields.size() == 1 && fields[0] == kFrame) firstFrameMs = wallMs;
      if (fields.size() == 3 && fields[0] == kShown) {
        start = Start{firstFrameMs, wallMs, fields[1].toDouble(), fields[2].toDouble()};
        break;
      }
    } else if (process.state() == QProcess::NotRunning) {
      break;
    }
  }
  process.kill();
  process.waitForFinished();
  return start;
}

void BM_StartToTabsShown(benchmark::State& state) {
  const QStringList roots = bench_support::rootArguments(bench_support::childrenService());
  Start client;
  Start window;
  for (auto _ : state) {
    const std::optional<Start> windowStart = timeChild(QStringLiteral("window"), {});
    const std::optional<Start> clientStart = timeChild(QStringLiteral("client"), roots);
    if (!windowStart || !clientStart) {
      state.SkipWithError("a child did not show its first frame");
      break;
    }
    window.wallMs += windowStart->wallMs;
    window.cpuMs += windowStart->cpuMs;
    client.wallMs += clientStart->wallMs;
    client.cpuMs += clientStart->cpuMs;
    client.uiCpuMs += clientStart->uiCpuMs;
    client.firstFrameMs += clientStart->firstFrameMs;
    state.SetIterationTime(clientStart->wallMs / 1e3);
  }
  if (state.iterations() == 0 || window.wallMs == 0) return;
  const auto average = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
  state.counters["client_ms"] = average(client.wallMs);
  state.counters["window_ms"] = average(window.wallMs);
  state.counters["ratio"] = client.wallMs / window.wallMs;
  state.counters["client_cpu_ms"] = average(client.cpuMs);
  state.counters["window_cpu_ms"] = average(window.cpuMs);
  state.counters["client_ui_cpu_ms"] = average(client.uiCpuMs);
  state.counters["client_window_frame_ms"] = average(client.firstFrameMs);
}
BENCHMARK(BM_StartToTabsShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
