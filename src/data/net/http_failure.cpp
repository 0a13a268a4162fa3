/*
 * Composes the failure's log text once, at construction, and sorts transport kinds into connection
 * failures and the rest.
 */
#include "data/net/http_failure.h"

HttpFailure::HttpFailure(TransportFailure kind, QString url, QString detail, std::optional<int> status)
    : kind_(kind), status_(status), url_(std::move(url)), detail_(std::move(detail)) {
  // Uses the members, because the url and detail parameters have already been moved from.
  what_ = (error().toString() + QLatin1Char(' ') + url_ + QStringLiteral(": ") + detail_).toUtf8();
}

bool HttpFailure::isConnectionFailure(TransportFailure kind) {
  return kind == TransportFailure::connectionTimeout || kind == TransportFailure::connectionError ||
         kind == TransportFailure::unknown;
}
