/*
 * Reads and writes the three settings as one JSON text and keeps a copy for the whole process once
 * a stored text has been read. A change starts from load(), so the values not given keep what they
 * had.
 */
#include "pages/comic/setting/comic_setting_storage.h"

#include "common/services/storage_service.h"
#include "common/utils/tools/screen_orientation.h"

namespace comic {

namespace {

std::optional<SettingStorage>& cachedSettings() {
  static std::optional<SettingStorage> cached;
  return cached;
}

int integerOf(const nlohmann::ordered_json& map, const char* key) {
  const auto it = map.find(key);
  // A missing key, a string "1" and a fractional 1.0 all read as 0.
  if (it == map.end() || !it->is_number_integer()) return 0;
  return it->get<int>();
}

}  // namespace

SettingStorage SettingStorage::fromJson(const nlohmann::ordered_json& map) {
  SettingStorage s;
  if (!map.is_object()) return s;
  s.single = integerOf(map, "single");
  s.direction = integerOf(map, "direction");
  s.turnPagesWay = integerOf(map, "turnPagesWay");
  return s;
}

nlohmann::ordered_json SettingStorage::toJson() const {
  nlohmann::ordered_json j;
  j["single"] = single;
  j["direction"] = direction;
  j["turnPagesWay"] = turnPagesWay;
  return j;
}

void ComicSettingStorage::resetCache() { cachedSettings().reset(); }

SettingStorage ComicSettingStorage::load(StorageService& storage) {
  if (cachedSettings()) return *cachedSettings();
  const QString text = storage.getString(QLatin1String(StorageKeys::kComicSettingStorage));
  if (!text.isEmpty()) {
    // A text that is not an object of the three members reads as the defaults.
    const auto map = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    // Parsing runs without exceptions; a text it discards becomes a null value, which fromJson()
    // turns into the defaults. These are cached as well.
    cachedSettings() = SettingStorage::fromJson(map.is_discarded() ? nlohmann::ordered_json() : map);
    return *cachedSettings();
  }
  // Nothing is cached here, so a text stored later is still found by the next load().
  return {};
}

QCoro::Task<> ComicSettingStorage::set(StorageService& storage, std::optional<int> direction, std::optional<int> single,
                                       std::optional<int> turnPagesWay) {
  SettingStorage settings = load(storage);
  if (single) settings.single = *single;
  if (direction) {
    settings.direction = *direction;
    // The screen turns before the write, without waiting for it.
    ScreenOrientation::rotate(*direction);
  }
  if (turnPagesWay) settings.turnPagesWay = *turnPagesWay;
  // Updated before the wait, so a load() during the write sees the new values. An empty cache
  // stays empty and is filled from the stored text later.
  if (cachedSettings()) cachedSettings() = settings;
  co_await storage.setString(QLatin1String(StorageKeys::kComicSettingStorage),
                             QString::fromStdString(settings.toJson().dump()));
}

}  // namespace comic
