/*
 * Drops nulls and passes each remaining value through wire::show; the resulting QMap is sorted by
 * key, not in the JSON's order.
 */
#include "common/utils/tools/maps.h"

#include "data/entities/wire/text_form.h"

#include <nlohmann/json.hpp>

QMap<QString, QString> Maps::convertToStringMapStrict(const nlohmann::ordered_json& map) {
  QMap<QString, QString> out;
  if (!map.is_object()) return out;
  for (const auto& [key, value] : map.items()) {
    if (value.is_null()) continue;
    out.insert(QString::fromStdString(key), wire::show(value));
  }
  return out;
}
