#pragma once
// The newest tip of a window: the snack bars queued before it are let go first.

#include "platform/snack_bar.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace testing_support {

inline std::optional<std::pair<QString, QString>> latestTip(const QWidget* window) {
  while (platform::SnackBar::waiting(window) > 0) delete platform::SnackBar::current(window);
  const platform::SnackBar* bar = platform::SnackBar::current(window);
  if (!bar) return std::nullopt;
  return std::pair(bar->options().title, bar->options().message);
}

}  // namespace testing_support
