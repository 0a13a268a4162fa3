#pragma once
// Conversions of decoded JSON maps.

#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

class Maps {
 public:
  // Every entry of a JSON object whose value is not null, with the value's text
  // form; null entries are dropped. Anything but an object gives an empty map.
  static QMap<QString, QString> convertToStringMapStrict(const nlohmann::ordered_json& map);

  // The text form of a JSON value: a text as it is, numbers and booleans as
  // written ("3", "3.0", "true"), "null", lists as "[a, b]" and maps as "{k: v}".
  static QString textOf(const nlohmann::ordered_json& value);
};
