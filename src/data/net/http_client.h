#pragma once
// The HTTP client under every API call: base options, an ordered chain of
// interceptors, a cancellation token and time-outs by phase.
//
// QNetworkAccessManager has no connect time-out of its own, so each request
// carries one timer: it runs the connect time-out until the request has been
// written, then the receive time-out, restarted by every byte that arrives (and,
// for calls that set one, the send time-out while the body is being written).
// A timer that fires aborts the request and names the phase that was too slow.
// HTTP/2 and proxies are off so that these phases are what they seem.
//
// Every hop of a redirect is checked before it is taken, and the body is
// counted as it arrives: an answer beyond the client's size ends there.

#include "data/entities/response_info.h"
#include "data/net/error_event.h"
#include "data/net/http_failure.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// How an answer's body is read: JSON when its content type says so (else text),
// or always as text.
enum class ResponseType { json, plain };

using HttpHeaders = QMap<QString, QString>;

// The options of a client, given to every request it sends. A zero time-out waits for ever.
struct HttpClientOptions {
  QString baseUrl;
  std::chrono::milliseconds connectTimeout{7000};
  std::chrono::milliseconds receiveTimeout{5000};
  std::optional<std::chrono::milliseconds> sendTimeout;
  ResponseType responseType = ResponseType::json;
  // Statuses that make an accepted answer; any other fails as a bad response.
  std::function<bool(int status)> validateStatus = [](int status) { return status >= 200 && status < 300; };
  // The largest body read, announced or counted; a larger one fails as too large. 0: no limit.
  qint64 maxBodyBytes = kMaxAnswerBytes;

  // The build's limit: far above any answer of the service, far below what would
  // hold up the window.
  static const qint64 kMaxAnswerBytes;
};

// What one call adds to the client's options.
struct HttpOptions {
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  std::optional<ResponseType> responseType;
  std::optional<RequestExtra> extra;
  // Never sent a second time by the network layer (which does so for a connection that
  // closed before any answer): for a request the server may have acted on, a payment.
  bool sendOnce = false;
};

struct HttpRequest {
  QByteArray method;  // "GET", "POST", "HEAD"
  QString baseUrl;
  // Relative to the base URL ("portal/pageConfig"), or an absolute URL used as it is.
  QString path;
  // An object whose keys become the query; a list repeats its key once per element.
  wire::Json queryParameters;
  // The JSON body; none sends no body.
  std::optional<wire::Json> data;
  HttpHeaders headers;
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
  std::optional<std::chrono::milliseconds> sendTimeout;
  ResponseType responseType = ResponseType::json;
  qint64 maxBodyBytes = 0;
  // Travels with the request to its answer or failure.
  RequestExtra extra;
  bool sendOnce = false;  // see HttpOptions
  // The URI it went to; set by the client once the request hooks have run.
  QUrl sentUrl;

  // The full request URI: base URL and path, then the query.
  QUrl uri() const;
};

struct HttpResponse {
  int status = 0;
  // JSON when the content type is JSON, else the text as a JSON string; null without a body.
  wire::Json body;
  // Put in place of the body by the envelope interceptor of the API client.
  std::optional<ResponseInfo> envelope;
};

// One link of the chain. A hook that a class does not define passes the value on.
class Interceptor {
 public:
  virtual ~Interceptor() = default;
  virtual void onRequest(HttpRequest& request) { Q_UNUSED(request); }
  virtual void onResponse(const HttpRequest& request, HttpResponse& response) {
    Q_UNUSED(request);
    Q_UNUSED(response);
  }
  virtual void onError(const HttpRequest& request, const HttpFailure& failure) {
    Q_UNUSED(request);
    Q_UNUSED(failure);
  }
  // Asked before each hop of a redirect to `target` is taken; a refusal ends the
  // request as a bad response with the redirect's status.
  virtual bool allowsRedirect(const HttpRequest& request, const QUrl& target) {
    Q_UNUSED(request);
    Q_UNUSED(target);
    return true;
  }
};

// Ends the requests that carry it as cancelled; once cancelled it stays so.
class CancelToken : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  void cancel();
  bool isCancelled() const { return cancelled_; }

 signals:
  void cancelled();

 private:
  bool cancelled_ = false;
};

class HttpClient : public QObject {
  Q_OBJECT

 public:
  // JSON bodies beyond this are parsed on a worker: a frame's share of time on the interface thread.
  static constexpr qsizetype kParseOffThreadBytes = 256 * 1024;

  explicit HttpClient(HttpClientOptions options = {}, QObject* parent = nullptr);
  ~HttpClient() override;

  const HttpClientOptions& options() const { return options_; }
  // Installed in order: request hooks run first to last, and so do response and error hooks.
  void addInterceptor(std::unique_ptr<Interceptor> interceptor);

  // A request with the client's options and the call's own on top.
  HttpRequest request(QByteArray method, QString path, const HttpOptions& options = {}) const;

  // Sends through the chain. Answers the accepted response; throws HttpFailure
  // with its kind once the error hooks have seen it.
  QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancelToken = nullptr);

  QCoro::Task<HttpResponse> get(QString path, wire::Json queryParameters = {}, HttpOptions options = {});
  QCoro::Task<HttpResponse> post(QString path, std::optional<wire::Json> data = std::nullopt, HttpOptions options = {});
  QCoro::Task<HttpResponse> head(QString path, HttpOptions options = {});

  QNetworkAccessManager* manager() const { return manager_; }

 private:
  HttpClientOptions options_;
  QNetworkAccessManager* manager_;
  std::vector<std::unique_ptr<Interceptor>> interceptors_;
};
