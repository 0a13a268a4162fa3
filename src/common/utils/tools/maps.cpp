#include "common/utils/tools/maps.h"

#include <nlohmann/json.hpp>

QMap<QString, QString> Maps::convertToStringMapStrict(const nlohmann::ordered_json& map) {
  QMap<QString, QString> out;
  if (!map.is_object()) return out;
  for (const auto& [key, value] : map.items()) {
    if (value.is_null()) continue;
    out.insert(QString::fromStdString(key), textOf(value));
  }
  return out;
}

QString Maps::textOf(const nlohmann::ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
  if (value.is_array()) {
    QStringList items;
    for (const auto& item : value) items << textOf(item);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  if (value.is_object()) {
    QStringList items;
    for (const auto& [key, item] : value.items())
      items << QString::fromStdString(key) + QStringLiteral(": ") + textOf(item);
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return QString::fromStdString(value.dump());
}
