// The offline library's costs: a 64 MiB file from the sample service on
// loopback through the download worker against curl for the same URL (time and
// the growth of peak memory), the resume of a file killed at half, and the
// import of a 20 MiB GBK text against FileUtils::splitTxt of it. While the
// download and the import run, the longest gap between two turns of the
// interface thread's event loop is measured too. The file is served by a sample
// service in a process of its own, as a real server is, to the client and curl alike.

#include "common/services/collection_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/download/isolate/isolate_main.h"
#include "pages/download/worker/download_isolate_thread.h"
#include "pages/local/import_ctrl.h"
#include "pages/local/localbook_controller.h"
#include "platform/file_utils.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/child_process.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>

namespace {

constexpr size_t kBig = size_t(64) << 20;

std::string blob(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = char(x >> 24);
  }
  return bytes;
}

// Peak resident memory of this process so far, in KiB.
long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The longest wait between two turns of the event loop while `done` is false.
class GapMeter {
 public:
  GapMeter() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ > 0) longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start();
  }
  double longestMs() const { return double(longest_) / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// The server's process: the sample service with the file, sent from one copy in
// memory. Prints its file's URL, then "range <header>" for every request of it, and
// ends when its input closes.
int serverMain(int, char**) {
  static const std::string bytes = blob(kBig);
  static sample::SampleService service;
  service.onStatic("GET", "/blob/*", [](const httplib::Request& req, httplib::Response& res) {
    std::printf("range %s\n", req.get_header_value("Range").c_str());
    std::fflush(stdout);
    res.set_content_provider(bytes.size(), "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(bytes.data() + offset, length);
                             });
  });
  if (!service.start()) return 1;
  std::printf("%sblob/big.bin\n", service.root("static").c_str());
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  std::_Exit(0);
}
const bool registered = bench_support::registerChild("server", serverMain);

struct Loopback {
  QProcess server;
  QString address;
  std::string bytes = blob(kBig);
  QTemporaryDir dir;
  IsolateMain host{QStringLiteral("DownloadWorker"), DownloadIsolateThread::downloadWorkerEntrypoint(),
                   QStringLiteral("下载结束:")};

  Loopback() {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=server")});
    while (!server.canReadLine() && server.waitForReadyRead(60000)) {
    }
    address = QString::fromUtf8(server.readLine()).trimmed();
    if (!address.startsWith(QLatin1String("http"))) std::abort();
    QCoro::waitFor(host.start());
  }
  ~Loopback() {
    server.closeWriteChannel();
    server.waitForFinished();
  }
  QString url() const { return address; }
  QString place() const { return dir.path() + QStringLiteral("/b/c/big.bin"); }

  // The Range headers of the requests the server saw since the last call.
  QStringList ranges() {
    server.waitForReadyRead(0);
    QStringList seen;
    while (server.canReadLine()) {
      const QString line = QString::fromUtf8(server.readLine()).trimmed();
      if (line.startsWith(QLatin1String("range"))) seen << line.mid(5).trimmed();
    }
    return seen;
  }

  HandlerResult download() {
    ObtainingResourcesResponse file;
    file.url = url();
    file.fileName = QStringLiteral("big.bin");
    file.size = qint64(kBig);
    DownloadAddCommand command{{file}, LocalChatper{.chapterId = "c", .bookId = "b", .basePath = dir.path()}};
    return QCoro::waitFor(host.commit(std::move(command)));
  }
};

Loopback& loopback() {
  static Loopback* l = new Loopback;
  return *l;
}

void BM_Download64MiB(benchmark::State& state) {
  Loopback& l = loopback();
  const long before = peakKiB();
  double longest = 0;
  for (auto _ : state) {
    QFile::remove(l.place());
    GapMeter gaps;
    const HandlerResult answer = l.download();
    if (answer.chapter().status != DownloadStatus::done) state.SkipWithError("download failed");
    longest = std::max(longest, gaps.longestMs());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBig));
  state.counters["peak_growth_MiB"] = double(peakKiB() - before) / 1024.0;
  state.counters["ui_gap_ms"] = longest;
}
BENCHMARK(BM_Download64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl64MiB(benchmark::State& state) {
  Loopback& l = loopback();
  double peak = 0;
  for (auto _ : state) {
    QProcess curl;
    // GNU time reports curl's own peak memory when it is there.
    const bool timed = QFile::exists(QStringLiteral("/usr/bin/time"));
    if (timed) {
      curl.start(QStringLiteral("/usr/bin/time"),
                 {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("curl"), QStringLiteral("-s"),
                  QStringLiteral("--max-time"), QStringLiteral("120"), QStringLiteral("-o"), l.dir.path() + "/curl.bin",
                  l.url()});
    } else {
      curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("120"),
                                          QStringLiteral("-o"), l.dir.path() + "/curl.bin", l.url()});
    }
    // Bounded: a curl that hangs must not hold the run until its time-out.
    if (!curl.waitForFinished(150000)) {
      curl.kill();
      curl.waitForFinished();
      state.SkipWithError("curl did not finish");
      break;
    }
    if (timed) peak = std::max(peak, curl.readAllStandardError().trimmed().toDouble() / 1024.0);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBig));
  state.counters["curl_peak_MiB"] = peak;
}
BENCHMARK(BM_Curl64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResumeAtHalf(benchmark::State& state) {
  Loopback& l = loopback();
  double again = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(l.place());
    QDir().mkpath(QFileInfo(l.place()).absolutePath());
    {
      QFile half(l.place());
      half.open(QIODevice::WriteOnly);
      half.write(l.bytes.data(), qint64(kBig / 2));
    }
    l.ranges();
    state.ResumeTiming();
    l.download();
    const QStringList sent = l.ranges();
    const QString range = sent.isEmpty() ? QString() : sent.front();
    const size_t from = range.isEmpty() ? 0 : range.mid(6).section(QLatin1Char('-'), 0, 0).toULongLong();
    // Bytes asked again beyond what was missing, as a share of the file.
    again = std::max(again, double(kBig - from - kBig / 2) / double(kBig) * 100.0);
  }
  state.counters["fetched_again_pct"] = again;
}
BENCHMARK(BM_ResumeAtHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TextFixture {
  QTemporaryDir dir;
  QString path = dir.path() + QStringLiteral("/长篇.txt");
  TextFixture() {
    QString text;
    const QString line = QStringLiteral("第一章 山中岁月长，风起云涌时。\n");
    while (text.size() * 2 < (20 << 20)) text += line;
    QStringEncoder gbk("GBK");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(gbk(text));
  }
};

TextFixture& text() {
  static TextFixture* t = new TextFixture;
  return *t;
}

void BM_SplitTxt20MiB(benchmark::State& state) {
  text();  // made before the timing
  for (auto _ : state) benchmark::DoNotOptimize(FileUtils::splitTxt(text().path, QStringLiteral("长篇.txt")));
}
BENCHMARK(BM_SplitTxt20MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportTxt20MiB(benchmark::State& state) {
  static bool ready = [] {
    QCoro::waitFor(StorageService::init());
    QCoro::waitFor(LocalDatabase::init(text().dir.path() + QStringLiteral("/db.db")));
    QCoro::waitFor(ImportCtrl::getInstance().start());
    return true;
  }();
  Q_UNUSED(ready);
  ImportCtrl& engine = ImportCtrl::getInstance();
  LocalbookController controller(platform::Services::findOrMake<UserService>(),
                                 platform::Services::findOrMake<CollectionService>(), StorageService::to());
  double longest = 0;
  for (auto _ : state) {
    GapMeter gaps;
    QList<MyFile> files;
    files << MyFile::fromPath(text().path);
    QCoro::waitFor(controller.importBook(files));
    QElapsedTimer waited;
    waited.start();
    // The chapters are saved and committed after the cut; then the queue drains.
    while (!engine.center().isRunning() && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (engine.center().isRunning() && waited.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, gaps.longestMs());
  }
  state.counters["ui_gap_ms"] = longest;
  const DbRows done =
      QCoro::waitFor(DatabaseService::rawQuery("SELECT COUNT(*) AS n FROM local_chapter WHERE status = 3"));
  state.counters["parts_done"] = double(done.front().integer("n").value_or(0)) / double(state.iterations());
}
BENCHMARK(BM_ImportTxt20MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
