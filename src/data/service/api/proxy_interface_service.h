#pragma once
// Whole API answers kept in "interface_cache", so that read screens open from the
// last answer when the network is slow, failing or absent. Three policies:
//   online         the network first; the stored answer when offline or on failure;
//   offline        a fresh stored answer without the network; the network when stale or missing;
//   streamOffline  the stored answer at once, then a fresh one when it is stale or missing.
// A row is found by the path and the compact JSON text of the parameters (a request
// without parameters by the path alone). Every envelope is stored whatever its
// code; callers test the code. Storing runs behind the answer and never fails a call.

#include "data/entities/response_info.h"
#include "data/net/error_entity.h"
#include "data/net/http_client.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <optional>

class ProxyInterfaceService {
 public:
  static constexpr qint64 kOnlineLifetimeMs = 3'600'000;
  static constexpr qint64 kStreamLifetimeMs = 3'000;
  // Lifetimes the offline policy's callers pass.
  static constexpr qint64 kClassPageLifetimeMs = 3'600'000;
  static constexpr qint64 kHomeSubjectLifetimeMs = 600'000;

  // `method` "post" (any case) sends the parameters as the JSON body; anything
  // else as the query. A failure with no stored answer throws the HttpFailure.
  static QCoro::Task<ResponseInfo> online(QString path, std::optional<wire::Json> parameters = std::nullopt,
                                          QString method = {}, QList<ErrorEntity> tipUseErrors = {},
                                          std::optional<HttpOptions> options = std::nullopt);

  // Asks the network only for a stale or missing row (and never while offline
  // with a row); the answer is kept for `lifetimeMs`. No tips for these requests.
  static QCoro::Task<ResponseInfo> offline(QString path, wire::Json parameters, QString method, qint64 lifetimeMs);

  // At most two values: the stored answer, then the fresh one (or the stored one
  // again when the refresh failed). A failure with no stored answer ends the
  // stream with the HttpFailure. The fresh answer is stored once the listener
  // has taken it and asked for more, for 3 s from the stream's start.
  static QCoro::AsyncGenerator<ResponseInfo> streamOffline(QString path, std::optional<wire::Json> parameters,
                                                           QString method, QList<ErrorEntity> tipUseErrors = {});
};
