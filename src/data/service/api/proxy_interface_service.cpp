#include "data/service/api/proxy_interface_service.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/modle/interface_cache.h"
#include "data/net/http_failure.h"
#include "data/net/http_util.h"
#include "data/repositories/client_facts.h"
#include "data/service/database/database_service.h"
#include "platform/clock.h"
#include "platform/logger.h"

#include <exception>

namespace {

// Where a request's answer is kept. A request without parameters is found by
// its path alone and stored with an empty parameter text.
struct CacheKey {
  QString key;
  std::optional<QString> param;

  InterfaceCache example() const {
    InterfaceCache row;
    row.key = key;
    row.param = param;
    return row;
  }
};

CacheKey keyOf(const QString& path, const std::optional<wire::Json>& parameters) {
  CacheKey made{path, std::nullopt};
  if (parameters && !parameters->is_null()) made.param = QString::fromStdString(wire::dump(*parameters));
  return made;
}

struct StoredAnswer {
  ResponseInfo envelope;
  qint64 expirTime = 0;
};

bool isOffline() { return ClientFacts::offlineNow(); }

// The stored answer, or none. A row that cannot be read (a damaged body, a failing
// database) counts as none: the cache must never be what fails a request.
QCoro::Task<std::optional<StoredAnswer>> lookup(CacheKey key) {
  std::optional<InterfaceCache> row;
  try {
    row = co_await DatabaseService::selectOne(key.example());
  } catch (const std::exception& error) {
    logger().error(
        QStringLiteral("interface_cache lookup of %1 failed: %2").arg(key.key, QString::fromUtf8(error.what())));
    co_return std::nullopt;
  }
  if (!row) co_return std::nullopt;
  const wire::Decoded<wire::Json> body = wire::parse(row->body.value_or(QString()).toStdString());
  wire::Decoded<ResponseInfo> envelope =
      body ? ResponseInfo::fromJson(*body) : wire::Decoded<ResponseInfo>(body.error());
  if (!envelope) {
    logger().error(QStringLiteral("interface_cache row %1 of %2 is unreadable: %3")
                       .arg(QString::number(row->id.value_or(0)), key.key, envelope.error().text()));
    co_return std::nullopt;
  }
  co_return StoredAnswer{std::move(envelope).value(), row->expirTime.value_or(0)};
}

// Updates the row of the key, or inserts one; the creation time of a row stays
// that of its first store. One database job, so that a lookup made after this
// call sees the new row. Not awaited by the policies; a failure is only logged.
QCoro::Task<> store(CacheKey key, ResponseInfo envelope, qint64 expirTime, qint64 now) {
  InterfaceCache row;
  row.key = key.key;
  row.param = key.param.value_or(QString());
  row.body = QString::fromStdString(wire::dump(envelope.toJson()));
  row.expirTime = expirTime;
  InterfaceCache created;
  created.createTime = now;
  try {
    co_await DatabaseService::saveOrUpdate(key.example(), std::move(row), std::move(created));
  } catch (const std::exception& error) {
    logger().error(
        QStringLiteral("interface_cache store of %1 failed: %2").arg(key.key, QString::fromUtf8(error.what())));
  }
}

void storeBehind(const CacheKey& key, const ResponseInfo& envelope, qint64 lifetimeMs) {
  const qint64 now = platform::Clock::nowMs();
  store(key, envelope, now + lifetimeMs, now);  // not awaited
}

QCoro::Task<ResponseInfo> send(QString path, std::optional<wire::Json> parameters, QString method,
                               QList<ErrorEntity> tipUseErrors, std::optional<HttpOptions> options) {
  HttpUtil& http = HttpUtil::instance();
  if (method.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0) {
    ResponseInfo answer =
        co_await http.post(std::move(path), std::move(parameters), std::move(options), std::move(tipUseErrors));
    co_return answer;
  }
  // A named query: GCC 12 destroys a conditional's temporary inside co_await twice.
  wire::Json query;
  if (parameters) query = std::move(*parameters);
  ResponseInfo answer =
      co_await http.get(std::move(path), std::move(query), std::move(options), std::move(tipUseErrors));
  co_return answer;
}

}  // namespace

QCoro::Task<ResponseInfo> ProxyInterfaceService::online(QString path, std::optional<wire::Json> parameters,
                                                        QString method, QList<ErrorEntity> tipUseErrors,
                                                        std::optional<HttpOptions> options) {
  const CacheKey key = keyOf(path, parameters);
  if (isOffline()) {
    std::optional<StoredAnswer> stored = co_await lookup(key);
    if (stored) co_return std::move(stored->envelope);
  }
  std::optional<HttpFailure> failure;
  try {
    ResponseInfo answer = co_await send(std::move(path), std::move(parameters), std::move(method),
                                        std::move(tipUseErrors), std::move(options));
    storeBehind(key, answer, kOnlineLifetimeMs);
    co_return answer;
  } catch (const HttpFailure& thrown) {
    failure = thrown;
  }
  std::optional<StoredAnswer> stored = co_await lookup(key);
  if (stored) co_return std::move(stored->envelope);
  throw *failure;
}

QCoro::Task<ResponseInfo> ProxyInterfaceService::offline(QString path, wire::Json parameters, QString method,
                                                         qint64 lifetimeMs) {
  const CacheKey key = keyOf(path, parameters);
  std::optional<StoredAnswer> stored = co_await lookup(key);
  const qint64 now = platform::Clock::nowMs();
  if (stored && (stored->expirTime >= now || isOffline())) co_return std::move(stored->envelope);

  try {
    QList<ErrorEntity> noTips;
    ResponseInfo answer = co_await send(std::move(path), std::move(parameters), std::move(method), std::move(noTips),
                                        std::optional<HttpOptions>());
    storeBehind(key, answer, lifetimeMs);
    co_return answer;
  } catch (const HttpFailure&) {
    if (!stored) throw;
  }
  co_return std::move(stored->envelope);
}

QCoro::AsyncGenerator<ResponseInfo> ProxyInterfaceService::streamOffline(QString path,
                                                                         std::optional<wire::Json> parameters,
                                                                         QString method,
                                                                         QList<ErrorEntity> tipUseErrors) {
  // Listeners get copies to keep or move from: the stored answer may go out
  // twice and the fresh one is stored after it went out.
  const qint64 start = platform::Clock::nowMs();
  const CacheKey key = keyOf(path, parameters);
  const std::optional<StoredAnswer> stored = co_await lookup(key);
  if (stored) {
    ResponseInfo first = stored->envelope;
    co_yield first;
  }
  const bool refresh = !stored || (start >= stored->expirTime && !isOffline());
  if (!refresh) co_return;

  std::optional<ResponseInfo> fresh;
  try {
    fresh =
        co_await send(std::move(path), std::move(parameters), std::move(method), std::move(tipUseErrors), std::nullopt);
  } catch (const HttpFailure&) {
    if (!stored) throw;
  }
  if (!fresh) {
    ResponseInfo again = stored->envelope;
    co_yield again;
    co_return;
  }
  ResponseInfo delivered = *fresh;
  co_yield delivered;
  // Resumed: the listener took it and is still there.
  store(key, std::move(*fresh), start + kStreamLifetimeMs, platform::Clock::nowMs());  // not awaited
}
