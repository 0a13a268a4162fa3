/*
 * Decodes the answer of the update check and tells from one text flag whether the update is
 * compulsory. A null answer fails to decode, so no empty record can pass for "no update".
 */
#include "data/entities/check_update_response.h"

#include "data/entities/wire/json_reader.h"

wire::Decoded<CheckUpdateResponse> CheckUpdateResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  CheckUpdateResponse update;
  reader.text("updateVersion", update.updateVersion);
  reader.text("updateTitle", update.updateTitle);
  reader.text("updateUrl", update.updateUrl);
  reader.text("isForce", update.isForce);
  reader.skipInteger("promptInterval");
  reader.text("deviceNumber", update.deviceNumber);
  return reader.finish(std::move(update));
}

// The comparison is with the exact text "1". An unset flag compares unequal, so an answer without
// "isForce" leaves the update optional.
bool CheckUpdateResponse::mustBeInstalled() const { return isForce == QLatin1String("1"); }
