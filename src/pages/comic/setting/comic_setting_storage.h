#pragma once
// The comic reader's three settings, stored together as one JSON text under
// "comic_setting_storage": the page layout, the screen direction and the mode.

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class StorageService;

// The novel reader has classes of the same names.
namespace comic {

struct SettingStorage {
  int single = 0;        // 0 one page per screen, 1 two (paged mode only)
  int direction = 0;     // 0 portrait, 1 landscape
  int turnPagesWay = 0;  // 0 vertical scroll, 1 paged

  // Members that are missing or not integers read as 0.
  static SettingStorage fromJson(const nlohmann::ordered_json& map);
  nlohmann::ordered_json toJson() const;  // "single", "direction", "turnPagesWay", in that order

  friend bool operator==(const SettingStorage&, const SettingStorage&) = default;
};

class ComicSettingStorage {
 public:
  // The cached settings, else the ones stored in `storage`, else the defaults (not cached).
  static SettingStorage load(StorageService& storage);
  // Stores each given value in `storage`; a given direction turns the screen at once.
  static QCoro::Task<> set(StorageService& storage, std::optional<int> direction, std::optional<int> single,
                           std::optional<int> turnPagesWay);

  // Forgets the cached settings (a new run, in tests).
  static void resetCache();
};

}  // namespace comic
