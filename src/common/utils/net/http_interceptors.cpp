#include "common/utils/net/http_interceptors.h"

#include "common/services/user_service.h"
#include "common/utils/net/domain_failover_manager.h"
#include "common/values/domain_config.h"
#include "data/net/error_event.h"
#include "platform/clock.h"
#include "platform/logger.h"

#include <QHash>

#include <limits>

namespace {

int portOf(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return url.port(443);
  return url.port(scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : -1);
}

// A root taken apart once: roots change only when the failover switches, and
// parsing one for every request cost more than the rest of the hooks together.
struct ParsedRoot {
  QUrl url;
  QString host;
  int port = -1;
  QString pathPrefix;  // the root's path, ending in "/"
};

const ParsedRoot& parsedRoot(const QString& root) {
  thread_local QHash<QString, ParsedRoot> parsed;
  auto it = parsed.find(root);
  if (it == parsed.end()) {
    if (parsed.size() >= 64) parsed.clear();
    ParsedRoot made{QUrl(root), {}, -1, {}};
    made.host = made.url.host();
    made.port = portOf(made.url);
    made.pathPrefix = made.url.path();
    if (!made.pathPrefix.endsWith(QLatin1Char('/'))) made.pathPrefix += QLatin1Char('/');
    it = parsed.insert(root, std::move(made));
  }
  return *it;
}

// Asked of every answer: the root's side is taken apart already, and the cheap
// parts of the address are compared first.
bool sameOrigin(const QUrl& url, const ParsedRoot& root) {
  return portOf(url) == root.port && url.scheme().compare(root.url.scheme(), Qt::CaseInsensitive) == 0 &&
         url.host() == root.host;
}

// Under the root: same origin, and the path inside the root's path.
bool isUnder(const QUrl& url, const QString& root) {
  if (root.isEmpty()) return false;
  const ParsedRoot& base = parsedRoot(root);
  if (!sameOrigin(url, base)) return false;
  const QString urlPath = url.path();
  const QStringView path = urlPath.isEmpty() ? QStringView(u"/") : QStringView(urlPath);
  const QString& prefix = base.pathPrefix;
  // Inside the root's path, or the root's path itself without its "/".
  return path.startsWith(prefix) || (path.size() + 1 == prefix.size() && prefix.startsWith(path));
}

// Only answers from the root in use speak for or against it: a file host's
// failure, or a late failure of a root already left behind, must not switch roots.
bool isUnderCurrentRoot(const HttpRequest& request) { return isUnder(request.sentUrl, DomainConfig::apiRoot()); }

bool isApiHost(const QUrl& url) {
  if (const DomainFailoverManager* manager = DomainFailoverManager::find()) {
    for (const QString& root : manager->api()) {
      if (sameOrigin(url, parsedRoot(root))) return true;
    }
  }
  return sameOrigin(url, parsedRoot(DomainConfig::apiRoot()));
}

QString fullUri(const HttpRequest& request) { return request.sentUrl.toString(QUrl::FullyEncoded); }

}  // namespace

void DomainFailoverInterceptor::onRequest(HttpRequest& request) { request.baseUrl = DomainConfig::apiRoot(); }

void DomainFailoverInterceptor::onResponse(const HttpRequest& request, HttpResponse& response) {
  Q_UNUSED(response);
  DomainFailoverManager* manager = DomainFailoverManager::find();
  if (manager && isUnderCurrentRoot(request)) manager->clearFailureTimes();
}

void DomainFailoverInterceptor::onError(const HttpRequest& request, const HttpFailure& failure) {
  DomainFailoverManager* manager = DomainFailoverManager::find();
  if (!manager || !failure.isConnectionFailure() || !isUnderCurrentRoot(request)) return;
  manager->reportFailure();  // not awaited: the caller gets its failure now
}

void RequestAuthInterceptors::onRequest(HttpRequest& request) {
  if (!UserService::hasToken()) return;
  // The token is the user's credential for the service: never to file hosts or cloud drives.
  if (!isApiHost(request.uri())) return;
  request.headers.insert(QStringLiteral("token"), UserService::token());
}

bool RequestAuthInterceptors::allowsRedirect(const HttpRequest& request, const QUrl& target) {
  // Signed out too: the sign-in form and the device header are the user's as well.
  return !isApiHost(request.sentUrl) || isApiHost(target);
}

void ResponseLogInterceptors::onRequest(HttpRequest& request) {
  request.extra.requestStartTime = platform::Clock::nowMs();
}

void ResponseLogInterceptors::onResponse(const HttpRequest& request, HttpResponse& response) {
  Q_UNUSED(response);
  if (!request.extra.requestStartTime) return;
  const qint64 elapsed = platform::Clock::nowMs() - *request.extra.requestStartTime;
  if (elapsed <= kSlowRequestMs) return;
  logger().info(QLatin1Char('[') + QString::fromLatin1(request.method) + QStringLiteral("] ") + fullUri(request) +
                QStringLiteral(" takes ") + QString::number(elapsed) + QStringLiteral(" ms"));
}

void ResponseErrorInterceptors::onResponse(const HttpRequest& request, HttpResponse& response) {
  if (!response.body.is_object()) return;
  const auto code = response.body.find("code");
  // An object without an integer code cannot be classified; the envelope
  // interceptor hands it on without a code, which no caller takes for success.
  if (code == response.body.end() || !code->is_number_integer()) return;
  const qint64 value = code->get<qint64>();
  if (value == 200) return;
  const bool inRange = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
  const CommonError& kind = inRange ? CommonError::fromCode(static_cast<int>(value)) : CommonError::unknown();
  if (!kind.isReported()) return;
  ErrorPasser::on(ErrorEvent{kind, request.extra, fullUri(request)});
}

void ResponseErrorInterceptors::onError(const HttpRequest& request, const HttpFailure& failure) {
  ErrorPasser::on(ErrorEvent{failure.error(), request.extra, fullUri(request)});
}

void ResponseDataInterceptors::onResponse(const HttpRequest& request, HttpResponse& response) {
  Q_UNUSED(request);
  ResponseInfo info;
  if (response.body.is_null()) {
    info.code = 200;
  } else if (response.body.is_object()) {
    // Keys of the wrong type are left out rather than failing the answer: the
    // caller still gets the envelope, and without a code 200 it is no success.
    wire::Json& body = response.body;
    if (const auto code = body.find("code"); code != body.end() && code->is_number_integer()) {
      info.code = code->get<qint64>();
    }
    if (const auto message = body.find("message"); message != body.end() && message->is_string()) {
      info.message = QString::fromStdString(message->get_ref<const std::string&>());
    }
    if (const auto data = body.find("data"); data != body.end()) info.data = std::move(*data);
  } else {
    info.code = 200;
    info.data = std::move(response.body);
  }
  response.envelope = std::move(info);
}
