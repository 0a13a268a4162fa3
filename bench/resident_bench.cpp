// The client's resident memory as a user sees it: started in a fresh home
// against a running sample service, the home tab shown, its pictures in, and the
// client idle. Beside it, in the same run, a bare Qt window's. The child reads
// its own memory and tells what holds it.
//   rss_mb        the client, home tab shown and idle (also the benchmark's figure)
//   window_mb     a bare Qt window of the design size
//   heap_mb       the main heap ([heap]: the allocator's first arena)
//   anon_mb       other anonymous memory: thread stacks, the other threads' arenas,
//                 pictures and buffers allocated with mmap
//   fonts_mb      font files mapped and read
//   fonts_shared_mb  the part of fonts_mb that other processes map too: a page-out
//                 once idle leaves such pages where they are
//   libs_mb       shared libraries' pages read (code and data)
//   other_mb      every other mapping
//   malloc_used_mb, malloc_free_mb  what the allocator holds in use and free
//   pictures_mb   decoded pictures in the picture loader's memory cache
//   arenas, threads

#include "common/widgets/application_bottom_bar_page.h"
#include "common/widgets/network_image_loader.h"
#include "pages/global/startup.h"
#include "platform/memory_release.h"
#include "support/child_process.h"
#include "support/client_child.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

constexpr int kTimeoutMs = 120'000;
// How long the client must be quiet (no picture loading, no memory return due) to count as idle.
constexpr int kIdleMs = 3000;

// Resident kilobytes by kind of mapping, from /proc/self/smaps; into `shared`,
// those that other processes map too.
std::map<std::string, double> residentByKind(std::map<std::string, double>& shared) {
  std::map<std::string, double> kb;
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return kb;
  std::string kind = "other";
  // A file of /proc has no size: read until a line comes back empty.
  for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.isEmpty() || fields[0].isEmpty()) continue;
    if (fields[0].endsWith(':')) {
      if (fields.size() < 2) continue;
      if (fields[0] == "Rss:") kb[kind] += fields[1].toDouble();
      if (fields[0] == "Shared_Clean:" || fields[0] == "Shared_Dirty:") shared[kind] += fields[1].toDouble();
      continue;
    }
    // A mapping's first line: address range, permissions, offset, device, inode, path.
    const QByteArray path = fields.size() > 5 ? fields[5] : QByteArray();
    if (path == "[heap]") {
      kind = "heap";
    } else if (path.isEmpty() || path.startsWith("[stack") || path.startsWith("[anon")) {
      kind = "anon";
    } else if (path.endsWith(".ttf") || path.endsWith(".ttc") || path.endsWith(".otf") || path.endsWith(".otc") ||
               path.contains("/fonts/")) {
      kind = "fonts";
    } else if (path.contains(".so")) {
      kind = "libs";
    } else {
      kind = "other";
    }
  }
  return kb;
}

int threadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The allocator's arenas, from malloc_info's XML.
int arenaCount() {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  if (!out) return 0;
  malloc_info(0, out);
  std::fclose(out);
  const int count = QByteArray(text, qsizetype(size)).count("<heap nr=");
  std::free(text);
  return count;
}

// Prints one line of counters and ends the process at once.
[[noreturn]] void report(bool client) {
  std::map<std::string, double> shared;
  const std::map<std::string, double> kb = residentByKind(shared);
  double total = 0;
  for (const auto& [kind, value] : kb) total += value;
  const struct mallinfo2 info = mallinfo2();
  auto mbOf = [](const std::map<std::string, double>& in, const char* kind) {
    const auto it = in.find(kind);
    return it == in.end() ? 0.0 : it->second / 1024;
  };
  auto at = [&](const char* kind) { return mbOf(kb, kind); };
  const double pictures = client ? double(NetworkImageLoader::instance().cachedBytes()) / (1 << 20) : 0;
  std::printf("memory %s %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %d %d %.2f %.2f\n", client ? "client" : "window",
              total / 1024, at("heap"), at("anon"), at("fonts"), at("libs"), at("other"),
              double(info.uordblks) / (1 << 20), double(info.fordblks) / (1 << 20), arenaCount(), threadCount(),
              pictures, mbOf(shared, "fonts"));
  std::fflush(stdout);
  std::_Exit(0);
}

bool insideTabs(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (qobject_cast<ApplicationBottomBarPage*>(o)) return true;
  }
  return false;
}

// Waits for the tabs to be painted, then for the client to be quiet for
// kIdleMs (no picture loading, no freed memory waiting to go back), then reports.
class IdleWatch : public QObject {
 public:
  IdleWatch() {
    tick_.setInterval(100);
    connect(&tick_, &QTimer::timeout, this, [this] {
      const bool busy = !NetworkImageLoader::instance().isIdle() || platform::FreedMemoryReturn::instance().isPending();
      quietMs_ = busy ? 0 : quietMs_ + 100;
      if (quietMs_ >= kIdleMs) report(true);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !tick_.isActive() && insideTabs(watched)) tick_.start();
    return false;
  }

 private:
  QTimer tick_;
  int quietMs_ = 0;
};

int clientMain(int, char**) {
  if (!bench_support::takeRootsFromArguments()) return 2;
  IdleWatch watch;
  qApp->installEventFilter(&watch);
  Startup::launch();
  return QApplication::exec();
}

int windowMain(int, char**) {
  QWidget window;
  window.resize(375, 812);
  window.show();
  QTimer::singleShot(kIdleMs, [] { report(false); });
  return QApplication::exec();
}

const bool registered =
    bench_support::registerChild("client", clientMain) && bench_support::registerChild("window", windowMain);

struct Figures {
  double rss = 0, heap = 0, anon = 0, fonts = 0, libs = 0, other = 0, used = 0, free = 0;
  int arenas = 0, threads = 0;
  double pictures = 0;
  double fontsShared = 0;
};

std::optional<Figures> runChild(const QString& child, const QStringList& arguments) {
  QTemporaryDir home;
  QProcess process;
  process.setProcessEnvironment(bench_support::freshHome(home.path()));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(), QStringList{"--child=" + child} + arguments);
  std::optional<Figures> figures;
  if (process.waitForFinished(kTimeoutMs)) {
    const QByteArray out = process.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
      // The client's own console lines may share the line.
      const qsizetype at = line.indexOf("memory ");
      if (at < 0) continue;
      const QList<QByteArray> f = line.mid(at).trimmed().split(' ');
      if (f.size() != 14 || f[0] != "memory") continue;
      figures = Figures{f[2].toDouble(), f[3].toDouble(), f[4].toDouble(),  f[5].toDouble(),
                        f[6].toDouble(), f[7].toDouble(), f[8].toDouble(),  f[9].toDouble(),
                        f[10].toInt(),   f[11].toInt(),   f[12].toDouble(), f[13].toDouble()};
    }
  }
  if (!figures) std::fprintf(stderr, "resident_bench: the %s child reported nothing\n", qPrintable(child));
  process.kill();
  process.waitForFinished();
  return figures;
}

void BM_ResidentWithTheHomeTabShownAndIdle(benchmark::State& state) {
  const QStringList roots = bench_support::rootArguments(bench_support::childrenService());
  for (auto _ : state) {
    const std::optional<Figures> window = runChild(QStringLiteral("window"), {});
    const std::optional<Figures> client = runChild(QStringLiteral("client"), roots);
    if (!window || !client) {
      state.SkipWithError("a child did not report its memory");
      break;
    }
    state.counters["rss_mb"] = client->rss;
    state.counters["window_mb"] = window->rss;
    state.counters["heap_mb"] = client->heap;
    state.counters["anon_mb"] = client->anon;
    state.counters["fonts_mb"] = client->fonts;
    state.counters["libs_mb"] = client->libs;
    state.counters["other_mb"] = client->other;
    state.counters["malloc_used_mb"] = client->used;
    state.counters["malloc_free_mb"] = client->free;
    state.counters["arenas"] = client->arenas;
    state.counters["threads"] = client->threads;
    state.counters["pictures_mb"] = client->pictures;
    state.counters["fonts_shared_mb"] = client->fontsShared;
  }
}
BENCHMARK(BM_ResidentWithTheHomeTabShownAndIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
