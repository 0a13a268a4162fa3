#pragma once
// The one client of the service's JSON API. Every repository, the response cache
// and the readers' text files go through it. Each answer comes back as the
// envelope; a failed request throws HttpFailure (its kind in kind() and error())
// after the error event has been fired and the failover manager has been told.
// A request sent for a page or controller goes with it (RequestOwner).

#include "data/entities/response_info.h"
#include "data/net/error_entity.h"
#include "data/net/http_client.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class HttpUtil {
 public:
  // The one instance, made on first use over the client that setClientMaker's maker
  // makes. Throws std::logic_error when no maker has been set.
  static HttpUtil& instance();
  // Set at start-up by the layer above, which assembles the client with its
  // interceptors (HttpClientAssembly). The client made lives as long as the
  // application; a maker set after the first use is never run.
  static void setClientMaker(std::function<HttpClient*()> make);

  // `path` is "portal/" + an endpoint under the current API root, or an absolute
  // URL. `queryParameters` is an object; a list value repeats its key once per element.
  QCoro::Task<ResponseInfo> get(QString path, wire::Json queryParameters = {},
                                std::optional<HttpOptions> options = std::nullopt,
                                QList<ErrorEntity> tipUseErrors = {});
  // `data`, an object or an array, is the JSON body; none sends no body.
  QCoro::Task<ResponseInfo> post(QString path, std::optional<wire::Json> data = std::nullopt,
                                 std::optional<HttpOptions> options = std::nullopt,
                                 QList<ErrorEntity> tipUseErrors = {});

  HttpClient& client() { return *client_; }

 private:
  explicit HttpUtil(HttpClient* client) : client_(client) {}
  static HttpOptions withTips(std::optional<HttpOptions> options, QList<ErrorEntity> tipUseErrors);
  // Awaited in the calls themselves: a coroutine between them and the client cost
  // a frame and a hand-over per request.
  static ResponseInfo envelopeOf(HttpResponse&& response);

  HttpClient* client_;
};
