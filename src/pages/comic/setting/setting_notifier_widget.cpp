/*
 * Takes changes from the menu, starts storing them, then updates its own fields and emits, so that
 * listeners read the new values.
 */
#include "pages/comic/setting/setting_notifier_widget.h"

#include "common/utils/tools/detached.h"

namespace comic {

bool SettingNotifierWidget::updateShouldNotify(const SettingStorage& old, const SettingStorage& now) {
  // A change of direction wins: going from portrait to landscape and to the paged mode in one call
  // gives false.
  if (old.direction != now.direction) return false;
  return old.turnPagesWay != now.turnPagesWay || old.single != now.single;
}

bool SettingNotifierWidget::update(std::optional<int> direction, std::optional<int> single,
                                   std::optional<int> turnPagesWay) {
  const bool differs = (direction && *direction != direction_) || (single && *single != single_) ||
                       (turnPagesWay && *turnPagesWay != turnPagesWay_);
  // Values equal to the current ones cause no write and no signal.
  if (!differs) return false;
  detached(ComicSettingStorage::set(storage_, direction, single, turnPagesWay), QStringLiteral("comic settings"));
  // The initialisers follow the member order of SettingStorage, which differs from the parameter
  // order of update().
  const SettingStorage old{single_, direction_, turnPagesWay_};
  if (direction) direction_ = *direction;
  if (single) single_ = *single;
  if (turnPagesWay) turnPagesWay_ = *turnPagesWay;
  emit valuesChanged();
  if (updateShouldNotify(old, SettingStorage{single_, direction_, turnPagesWay_})) emit changed();
  return true;
}

}  // namespace comic
