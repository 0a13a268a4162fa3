/*
 * Reads and writes the three settings as one JSON object under a single key. Text that fails any
 * check is refused whole, so load() never mixes stored values with defaults.
 */
#include "common/utils/turn/setting/setting_storage.h"

#include "common/services/storage_service.h"
#include "platform/logger.h"

#include <nlohmann/json.hpp>

std::optional<SettingStorage> SettingStorage::fromJson(const QString& text) {
  // The final false makes malformed text yield a discarded value instead of an exception;
  // is_object() then refuses it.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto color = json.find("color");
  const auto fontSize = json.find("fontSize");
  const auto way = json.find("turnPagesWay");
  if (color == json.end() || fontSize == json.end() || way == json.end()) return std::nullopt;
  // A turn way of 1.0 is refused, while a font size may be 20 or 20.5.
  if (!color->is_number_integer() || !fontSize->is_number() || !way->is_number_integer()) return std::nullopt;
  const qint64 argb = color->get<qint64>();
  const qint64 turn = way->get<qint64>();
  const double size = fontSize->get<double>();
  // Ranges are checked before narrowing: 4294967296 would otherwise become colour 0.
  if (argb < 0 || argb > 0xFFFFFFFFLL || turn < kCover || turn > kVertical || !(size > 0)) return std::nullopt;
  return SettingStorage{static_cast<quint32>(argb), size, static_cast<int>(turn)};
}

QString SettingStorage::toJson() const {
  nlohmann::ordered_json json;
  json["color"] = static_cast<qint64>(color);
  json["fontSize"] = fontSize;
  json["turnPagesWay"] = turnPagesWay;
  return QString::fromStdString(json.dump());
}

SettingStorage SettingStorageManager::load() {
  const QString text = StorageService::to().getString(kKey);
  if (text.isEmpty()) return {};
  if (std::optional<SettingStorage> stored = SettingStorage::fromJson(text)) return *stored;
  logger().info(QStringLiteral("unreadable %1, the defaults apply").arg(kKey));
  return {};
}

QCoro::Task<bool> SettingStorageManager::set(std::optional<quint32> color, std::optional<double> fontSize,
                                             std::optional<int> turnPagesWay) {
  // Starting from the stored object keeps the values not given; if it is unusable, they become the
  // defaults.
  SettingStorage settings = load();
  if (color) settings.color = *color;
  if (fontSize) settings.fontSize = *fontSize;
  if (turnPagesWay) settings.turnPagesWay = *turnPagesWay;
  const bool written = co_await StorageService::to().setString(kKey, settings.toJson());
  co_return written;
}
