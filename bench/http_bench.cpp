// The API client's own cost: HttpUtil.get of a small JSON answer on loopback
// against a bare QNetworkAccessManager GET of the same URL.

#include "common/utils/net/domain_failover_manager.h"
#include "common/utils/net/http_util.h"
#include "sample_service.h"

#include <benchmark/benchmark.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace {

const char kPath[] = "/portal/ping";

// One service and one failover manager for the whole run; never torn down.
struct Loopback {
  sample::SampleService service;
  DomainFailoverManager* manager = nullptr;

  Loopback() {
    service.setAnswer(kPath, {200, "application/json; charset=utf-8",
                              sample::SampleService::envelope(200, "success", R"({"bookId":"1001","title":"t"})")});
    if (!service.start()) std::abort();
    LaunchOptions options;
    for (const std::string& root : service.apiRoots()) options.apiRoots << QString::fromStdString(root);
    options.staticRoot = QString::fromStdString(service.root("static"));
    options.webRoot = QString::fromStdString(service.root("web"));
    options.probeUrl = QString::fromStdString(service.root("probe"));
    manager = new DomainFailoverManager(options);
    QCoro::waitFor(manager->init(nullptr));
  }

  QString url() const { return QString::fromStdString(service.apiRoots().front()) + QString(kPath).mid(1); }
};

Loopback& loopback() {
  static Loopback* l = new Loopback;
  return *l;
}

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QUrl url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QNetworkReply* reply = manager.get(request);
  co_await reply;
  const QByteArray body = reply->readAll();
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
BENCHMARK(BM_HttpUtilGet)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareManagerGet(benchmark::State& state) {
  const QUrl url(loopback().url());
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  for (auto _ : state) {
    QByteArray body = QCoro::waitFor(bareGet(manager, url));
    if (body.isEmpty()) state.SkipWithError("empty answer");
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_BareManagerGet)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
