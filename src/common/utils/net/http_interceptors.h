#pragma once
// The five links of the API client's chain, installed in this order. They keep
// no state: each call reads the current root, the token and the failover manager.

#include "data/net/http_client.h"

// Sends every request to the current API root and tells the failover manager
// how the answers under that root fare.
class DomainFailoverInterceptor : public Interceptor {
 public:
  void onRequest(HttpRequest& request) override;
  void onResponse(const HttpRequest& request, HttpResponse& response) override;
  void onError(const HttpRequest& request, const HttpFailure& failure) override;
};

// The sign-in token, to the hosts of the API roots only. A call to an API host
// follows no redirect beyond the API hosts: the hop would take the token there.
class RequestAuthInterceptors : public Interceptor {
 public:
  void onRequest(HttpRequest& request) override;
  bool allowsRedirect(const HttpRequest& request, const QUrl& target) override;
};

// Marks when a request left and logs the answers slower than 500 ms.
class ResponseLogInterceptors : public Interceptor {
 public:
  static constexpr qint64 kSlowRequestMs = 500;
  void onRequest(HttpRequest& request) override;
  void onResponse(const HttpRequest& request, HttpResponse& response) override;
};

// Turns transport failures and the reported business codes into error events.
class ResponseErrorInterceptors : public Interceptor {
 public:
  void onResponse(const HttpRequest& request, HttpResponse& response) override;
  void onError(const HttpRequest& request, const HttpFailure& failure) override;
};

// Puts the envelope in place of the body.
class ResponseDataInterceptors : public Interceptor {
 public:
  void onResponse(const HttpRequest& request, HttpResponse& response) override;
};
