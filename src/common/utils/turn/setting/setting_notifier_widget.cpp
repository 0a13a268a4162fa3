/*
 * Drops an update that changes nothing; otherwise starts the write, then takes the values over
 * before emitting changed, so that listeners read the new ones.
 */
#include "common/utils/turn/setting/setting_notifier_widget.h"

#include "common/utils/tools/detached.h"

void SettingNotifierWidget::update(std::optional<QColor> color, std::optional<double> fontSize,
                                   std::optional<int> turnPagesWay) {
  const std::optional<quint32> argb = color ? std::optional<quint32>(color->rgba()) : std::nullopt;
  const bool differs = (argb && *argb != values_.color) || (fontSize && *fontSize != values_.fontSize) ||
                       (turnPagesWay && *turnPagesWay != values_.turnPagesWay);
  if (!differs) return;
  // The lambda captures nothing: its by-value parameters live in the coroutine frame, so a write
  // still pending does not depend on this call's locals.
  [](std::optional<quint32> c, std::optional<double> f, std::optional<int> t) -> QCoro::Task<> {
    co_await SettingStorageManager::set(c, f, t);
  }(argb, fontSize, turnPagesWay);
  if (argb) values_.color = *argb;
  if (fontSize) values_.fontSize = *fontSize;
  if (turnPagesWay) values_.turnPagesWay = *turnPagesWay;
  emit changed();
}
