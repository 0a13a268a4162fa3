/*
 * Writes the client's description of itself as the JSON object for the "device" header. The record
 * has no fields for "sign" and "ifa", which still appear as explicit nulls.
 */
#include "data/entities/head_device_info.h"

#include "data/entities/wire/json_writer.h"

// The result holds the sign-in token under "cookie", so its text is a credential wherever it is
// kept or printed.
wire::Json HeadDeviceInfo::toJson() const {
  return wire::Writer()
      .null("sign")
      .text("cookie", cookie)
      .text("userId", userId)
      .text("model", model)
      .text("network", network)
      .text("os", os)
      .text("channelId", channelId)
      .text("platform", platform)
      .text("version", version)
      .text("mobileId", mobileId)
      .text("brand", brand)
      .null("ifa")
      .text("deviceNumber", deviceNumber)
      .take();
}
