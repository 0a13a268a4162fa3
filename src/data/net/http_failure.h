#pragma once
// How a failed request reaches its caller: thrown out of the awaited call, after
// the client's error hooks have run. The caller reads the transport kind, or the
// error kind that the error service and the tips speak of.

#include "data/net/error_entity.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

class HttpFailure : public std::exception {
 public:
  HttpFailure(TransportFailure kind, QString url, QString detail, std::optional<int> status = std::nullopt);

  TransportFailure kind() const { return kind_; }
  // The HTTP status of a bad response (and of any answer that came with one).
  std::optional<int> status() const { return status_; }
  const QString& url() const { return url_; }
  // Why, in words for the log: the socket's message, the status, the bad body.
  const QString& detail() const { return detail_; }

  // The kind of error event and tips: a bad response goes by its status.
  const HttpError& error() const { return HttpError::fromTransport(kind_, status_); }

  // Connection time-out, connection error or unclassified: the failures that
  // count against an API root and that make the outside probe say "offline".
  bool isConnectionFailure() const { return isConnectionFailure(kind_); }
  static bool isConnectionFailure(TransportFailure kind);

  const char* what() const noexcept override { return what_.constData(); }

 private:
  TransportFailure kind_;
  std::optional<int> status_;
  QString url_;
  QString detail_;
  QByteArray what_;
};
