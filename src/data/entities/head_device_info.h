#pragma once
// The client's description of itself, sent as JSON text in the "device" header.
// It carries the sign-in token in "cookie" and nothing else of the account.

#include "data/entities/wire/record.h"

struct HeadDeviceInfo {
  std::optional<QString> cookie;  // the sign-in token
  std::optional<QString> userId;
  std::optional<QString> model;
  std::optional<QString> network;
  std::optional<QString> os;
  std::optional<QString> channelId;
  std::optional<QString> platform;
  std::optional<QString> version;
  std::optional<QString> mobileId;
  std::optional<QString> brand;
  std::optional<QString> deviceNumber;  // from the last update check

  // "sign" and "ifa" are never set and always written as null.
  wire::Json toJson() const;

  friend bool operator==(const HeadDeviceInfo&, const HeadDeviceInfo&) = default;
};
