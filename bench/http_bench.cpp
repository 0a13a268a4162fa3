// The API client's own cost: HttpUtil.get of a small JSON answer on loopback
// against a bare QNetworkAccessManager GET of the same URL, apart and paired; and a response-cache
// hit (offline policy, fresh row) against the same request from the network.

#include "common/utils/net/domain_failover_manager.h"
#include "data/net/http_util.h"
#include "data/service/api/proxy_interface_service.h"
#include "data/service/database/local_database.h"
#include "sample_service.h"
#include "support/sample_roots.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <ctime>

namespace {

// The leading slash belongs to the service's keys; callers drop it with mid(1) before the path is
// joined to a root.
const char kPath[] = "/portal/ping";
const char kCachedPath[] = "/portal/classPage";

// One service and one failover manager for the whole run; never torn down.
struct Loopback {
  sample::SampleService service;
  DomainFailoverManager* manager = nullptr;

  // The answers are set before the service starts, and the failover manager takes its options from
  // the started service. Waiting for init here means that no benchmark sends a request through a
  // half-prepared client.
  Loopback() {
    service.setAnswer(kPath, {200, "application/json; charset=utf-8",
                              sample::SampleService::envelope(200, "success", R"({"bookId":"1001","title":"t"})")});
    service.setAnswer(kCachedPath, {200, "application/json; charset=utf-8", classPage()});
    if (!service.start()) std::abort();
    manager = new DomainFailoverManager(bench_support::launchOptionsFor(service));
    QCoro::waitFor(manager->init(nullptr));
  }

  QString url() const { return QString::fromStdString(service.apiRoots().front()) + QString(kPath).mid(1); }

  // A page of ten book cards, the size of a classification page's answer.
  static std::string classPage() {
    // Written by hand as text, with a comma before each card but the first. The ten cards have ids
    // 0 to 9 and bookIds "5001" to "5010".
    std::string list;
    for (int i = 0; i < 10; ++i) {
      if (i) list += ',';
      list += R"({"id":)" + std::to_string(i) + R"(,"bookId":")" + std::to_string(5001 + i) +
              R"(","title":"书名","cover":"http://127.0.0.1/covers/)" + std::to_string(5001 + i) +
              R"(.jpg","updateTo":"第3话","bookStatus":"1","bookType":"1","styleName":"热血","styles":"1,2"})";
    }
    return sample::SampleService::envelope(200, "success", R"({"title":"","list":[)" + list + R"(],"total":"40"})");
  }
};

// The first call does the whole setup, so benchmarks also call this just for that effect. The
// object is left on the heap, so no Qt destructor runs during static destruction at exit.
Loopback& loopback() {
  static Loopback* l = new Loopback;
  return *l;
}

// The manager is held by reference and must outlive the task, while the url is copied into the
// coroutine. Callers take an empty body as a failed request.
QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QUrl url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QNetworkReply* reply = manager.get(request);
  co_await reply;
  const QByteArray body = reply->readAll();
  // The manager would otherwise keep each finished reply until its own end, so memory would grow
  // with the iterations. The body has to be read before this.
  reply->deleteLater();
  co_return body;
}

void BM_HttpUtilGet(benchmark::State& state) {
  loopback();
  HttpUtil& http = HttpUtil::instance();
  const QString path = QString(kPath).mid(1);
  for (auto _ : state) {
    ResponseInfo info = QCoro::waitFor(http.get(path));
    if (info.code != 200) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(info);
  }
}
// Wall time is what counts, since a request is mostly waiting, which CPU time would miss. Only the
// aggregates of the five repetitions are printed.
BENCHMARK(BM_HttpUtilGet)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareManagerGet(benchmark::State& state) {
  const QUrl url(loopback().url());
  // Made once outside the loop, so that its setup is not timed and connections can be reused
  // between requests. Without a proxy the requests go straight to loopback.
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  for (auto _ : state) {
    QByteArray body = QCoro::waitFor(bareGet(manager, url));
    if (body.isEmpty()) state.SkipWithError("empty answer");
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_BareManagerGet)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The interface thread's CPU time so far, in nanoseconds.
qint64 threadCpuNs() {
  // Widened to 64 bits before multiplying, so that the seconds cannot overflow: 2 s and 5 ns give
  // 2000000005.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Both GETs in every iteration, in turns, so that a machine whose load drifts
// during the run weighs on both alike; the ratios are the figures to read.
void BM_PairedGet(benchmark::State& state) {
  HttpUtil& http = HttpUtil::instance();
  const QString path = QString(kPath).mid(1);
  const QUrl url(loopback().url());
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  // In both arrays index 0 is HttpUtil and index 1 the bare manager.
  qint64 wall[2] = {0, 0};
  qint64 cpu[2] = {0, 0};
  QElapsedTimer clock;
  // The wall clock starts after the CPU reading and stops before the next one, so the cost of
  // reading CPU time stays out of the wall figure.
  auto timed = [&](int which, auto&& get) {
    const qint64 cpuStart = threadCpuNs();
    clock.start();
    get();
    wall[which] += clock.nsecsElapsed();
    cpu[which] += threadCpuNs() - cpuStart;
  };
  auto ours = [&] {
    ResponseInfo info = QCoro::waitFor(http.get(path));
    if (info.code != 200) state.SkipWithError("unexpected answer");
  };
  auto bare = [&] {
    if (QCoro::waitFor(bareGet(manager, url)).isEmpty()) state.SkipWithError("empty answer");
  };
  // Flips after each iteration: ours then bare, bare then ours, and so on. Neither side keeps the
  // advantage or the cost of going second.
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      timed(0, ours);
      timed(1, bare);
    } else {
      timed(1, bare);
      timed(0, ours);
    }
    oursFirst = !oursFirst;
  }
  const double n = double(state.iterations());
  // Nanoseconds over iterations, then to microseconds: 3000000 ns in 10 iterations give 300 us.
  state.counters["ours_wall_us"] = wall[0] / n / 1e3;
  state.counters["bare_wall_us"] = wall[1] / n / 1e3;
  // A ratio of totals, where 1.25 means a quarter more time than the bare GET. The lower bound of
  // 1 ns prevents a division by zero.
  state.counters["wall_ratio"] = double(wall[0]) / double(std::max<qint64>(wall[1], 1));
  state.counters["ours_cpu_us"] = cpu[0] / n / 1e3;
  state.counters["bare_cpu_us"] = cpu[1] / n / 1e3;
  state.counters["cpu_ratio"] = double(cpu[0]) / double(std::max<qint64>(cpu[1], 1));
}
BENCHMARK(BM_PairedGet)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Shared by the cached and the network benchmark, so that both ask for the same page with the same
// parameters.
const wire::Json& classPageRequest() {
  static const wire::Json request{{"pageNum", 1}, {"pageSize", 10}, {"bookType", "1"}};
  return request;
}

// The database file of the cache benchmarks, opened once.
void openDatabase() {
  // The static initialiser runs once, however often the library calls the benchmark. The directory
  // object is never deleted, because its destructor would remove the folder while the database is
  // still in use.
  static QTemporaryDir* dir = [] {
    auto* made = new QTemporaryDir;
    QCoro::waitFor(LocalDatabase::init(made->path() + QStringLiteral("/my_database.db")));
    return made;
  }();
  (void)dir;
}

void BM_CacheHitOffline(benchmark::State& state) {
  loopback();
  openDatabase();
  const QString path = QString(kCachedPath).mid(1);
  // The first call stores the row; every later one finds it fresh.
  QCoro::waitFor(ProxyInterfaceService::offline(path, classPageRequest(), QStringLiteral("GET"),
                                                ProxyInterfaceService::kClassPageLifetimeMs));
  // Counted after the priming call, whose own request must not be taken for a miss.
  const size_t asked = loopback().service.requestsTo(kCachedPath).size();
  for (auto _ : state) {
    ResponseInfo info = QCoro::waitFor(ProxyInterfaceService::offline(path, classPageRequest(), QStringLiteral("GET"),
                                                                      ProxyInterfaceService::kClassPageLifetimeMs));
    if (info.code != 200) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(info);
  }
  // Checks that the loop measured cache hits: a single request reaching the service changes the
  // count and marks the run as failed.
  if (loopback().service.requestsTo(kCachedPath).size() != asked) state.SkipWithError("the network was asked");
}
BENCHMARK(BM_CacheHitOffline)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The counterpart of the cache hit: the same path and parameters go through HttpUtil directly,
// without the offline policy or its stored row.
void BM_CachedRequestFromNetwork(benchmark::State& state) {
  loopback();
  HttpUtil& http = HttpUtil::instance();
  const QString path = QString(kCachedPath).mid(1);
  for (auto _ : state) {
    ResponseInfo info = QCoro::waitFor(http.get(path, classPageRequest()));
    if (info.code != 200) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_CachedRequestFromNetwork)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
