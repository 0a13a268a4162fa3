#pragma once
// The answer of the update check.

#include "data/entities/wire/record.h"

struct CheckUpdateResponse {
  std::optional<QString> updateVersion;  // compared as text with the running version
  std::optional<QString> updateTitle;
  std::optional<QString> updateUrl;
  std::optional<QString> isForce;       // "1": see mustBeInstalled()
  std::optional<QString> deviceNumber;  // copied into the device header record

  static wire::Decoded<CheckUpdateResponse> fromJson(const wire::Json& json);  // fails on null

  // The update cannot be skipped.
  bool mustBeInstalled() const;

  friend bool operator==(const CheckUpdateResponse&, const CheckUpdateResponse&) = default;
};
