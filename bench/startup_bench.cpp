// The client's start, timed as a user sees it: from starting the process to the
// bottom tabs painted, against a running sample service, each time in a fresh
// home (a first launch). Beside it, in the same run, an empty Qt window's start
// to its first frame: the floor that any Qt program pays.
//   client_ms   start to tabs shown (also the benchmark's time)
//   window_ms   start to an empty window's first frame
//   ratio       client_ms / window_ms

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

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr char kShown[] = "shown";
constexpr int kTimeoutMs = 60'000;

// Tells the parent once a widget that `painted` accepts is painted for the
// first time, then ends the process at once: nothing after that is measured.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(std::function<bool(QObject*)> painted) : painted_(std::move(painted)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_(watched)) {
      std::fputs(kShown, stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
      std::_Exit(0);
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> painted_;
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

// Milliseconds from starting the child to its first frame, in a fresh home; none
// when it failed or took too long.
std::optional<double> timeChild(const QString& child, const QStringList& arguments) {
  QTemporaryDir home;
  QProcess process;
  process.setProcessEnvironment(bench_support::freshHome(home.path()));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer elapsed;
  elapsed.start();
  process.start(QCoreApplication::applicationFilePath(), QStringList{"--child=" + child} + arguments);
  std::optional<double> ms;
  while (elapsed.elapsed() < kTimeoutMs) {
    if (process.canReadLine() || process.waitForReadyRead(kTimeoutMs)) {
      if (process.readLine().trimmed() == kShown) {
        ms = double(elapsed.nsecsElapsed()) / 1e6;
        break;
      }
    } else if (process.state() == QProcess::NotRunning) {
      break;
    }
  }
  process.kill();
  process.waitForFinished();
  return ms;
}

void BM_StartToTabsShown(benchmark::State& state) {
  const QStringList roots = bench_support::rootArguments(bench_support::childrenService());
  double client = 0;
  double window = 0;
  for (auto _ : state) {
    const std::optional<double> windowMs = timeChild(QStringLiteral("window"), {});
    const std::optional<double> clientMs = timeChild(QStringLiteral("client"), roots);
    if (!windowMs || !clientMs) {
      state.SkipWithError("a child did not show its first frame");
      break;
    }
    window += *windowMs;
    client += *clientMs;
    state.SetIterationTime(*clientMs / 1e3);
  }
  if (state.iterations() == 0 || window == 0) return;
  state.counters["client_ms"] = benchmark::Counter(client, benchmark::Counter::kAvgIterations);
  state.counters["window_ms"] = benchmark::Counter(window, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = client / window;
}
BENCHMARK(BM_StartToTabsShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
