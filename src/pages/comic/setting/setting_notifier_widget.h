#pragma once
// The comic reader page's settings as its views see them: starts from what the
// page gives (the route's mode may stand in for the stored one), changes through
// the menu, which also stores the change for every book. The mode's views
// rebuild on `changed`; a change of direction only turns the screen.

#include "pages/comic/setting/comic_setting_storage.h"

#include <QObject>

#include <optional>

// The novel reader has classes of the same names.
namespace comic {

class SettingNotifierWidget : public QObject {
  Q_OBJECT

 public:
  // Changes are stored in `storage`.
  SettingNotifierWidget(StorageService& storage, int single, int turnPagesWay, int direction, QObject* parent = nullptr)
      : QObject(parent), storage_(storage), single_(single), turnPagesWay_(turnPagesWay), direction_(direction) {}

  int single() const { return single_; }
  int turnPagesWay() const { return turnPagesWay_; }
  int direction() const { return direction_; }

  // Stores and takes the given values when one of them differs from now; answers
  // whether anything changed.
  bool update(std::optional<int> direction, std::optional<int> single, std::optional<int> turnPagesWay);

  // Whether dependents rebuild for a change from `old` to `now`: only when the
  // direction stayed and the mode or the page count changed.
  static bool updateShouldNotify(const SettingStorage& old, const SettingStorage& now);

 signals:
  // The mode or the page count changed (the direction did not).
  void changed();
  // Any value changed (the menu redraws its cards).
  void valuesChanged();

 private:
  StorageService& storage_;
  int single_;
  int turnPagesWay_;
  int direction_;
};

}  // namespace comic
