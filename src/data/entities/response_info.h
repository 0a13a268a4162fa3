#pragma once
// The envelope of every answer of the service, and of answers made on the device.

#include <nlohmann/json.hpp>

#include "data/entities/wire/record.h"

struct ResponseInfo {
  std::optional<qint64> code;  // 200 success, 401 sign-in needed, else a failure
  std::optional<QString> message;
  wire::Json data;  // the payload; null when empty

  // Fails on a null object. The rvalue form moves "data" out instead of copying it.
  static wire::Decoded<ResponseInfo> fromJson(const wire::Json& json);
  static wire::Decoded<ResponseInfo> fromJson(wire::Json&& json);
  // "data", "code", "message": the form the response cache stores.
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const ResponseInfo&, const ResponseInfo&) = default;
};
