#pragma once
// Conversions of decoded JSON maps.

#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

class Maps {
 public:
  // Every entry of a JSON object whose value is not null, with the value's text
  // form; null entries are dropped. Anything but an object gives an empty map.
  // Values read as text as they are, numbers and booleans as written ("3",
  // "3.0", "true"), lists as "[a, b]" and maps as "{k: v}".
  static QMap<QString, QString> convertToStringMapStrict(const nlohmann::ordered_json& map);
};
