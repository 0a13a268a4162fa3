// The main of every benchmark program: the offscreen platform and a QApplication,
// so that text layout, painting and sockets work as in the client; or, when asked
// for one, a child program that a benchmark starts as a process of its own.

#include "child_process.h"
#include "common/utils/net/http_client_assembly.h"
#include "frame_work.h"
#include "platform/memory_release.h"
#include "platform/services.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// Hands each event through the frame probe while a benchmark times a frame.
class BenchApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (bench_support::WorkProbe* probe = bench_support::WorkProbe::active())
      return probe->deliver(receiver, event, [&] { return QApplication::notify(receiver, event); });
    return QApplication::notify(receiver, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The allocator as the client sets it, so that memory figures are the client's.
  platform::releaseLargeBlocksToSystem();
  // Benchmarks keep their loopback fixtures (and the folders they write) for the
  // whole program; every temporary folder goes under this one, removed at the end.
  QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/orvelle-bench-XXXXXX"));
  if (!scratch.isValid()) return 1;
  qputenv("TMPDIR", scratch.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  BenchApplication app(argc, argv);
  // As start-up does, for the benchmarks that send requests without the whole client.
  HttpClientAssembly::install();
  if (const bench_support::ChildMain child = bench_support::childFor(argc, argv)) return child(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  // As the client does before it quits: the services go newest first while the
  // registry can still take back what each of them exposed.
  platform::Services::reset();
  // As in the tests: pool threads end before the leak checker runs at exit.
  QThreadPool::globalInstance()->waitForDone();
  return 0;
}
