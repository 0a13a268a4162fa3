#pragma once
// Short messages for the user: snack bars in the main window, and the price text of coins.

#include "platform/snack_bar.h"

#include <QString>

#include <optional>

class Tips {
 public:
  static constexpr qint64 kThrottleMs = 60'000;

  // A snack bar with the title and the message in the root navigator's window.
  static void tip(const QString& title, const QString& message,
                  platform::SnackPosition snackPosition = platform::SnackPosition::top);
  // As tip at the top, but one per title in a minute.
  static void throttleTip(const QString& title, const QString& message);
  // "" for no price, "免费" for 0, else the amount followed by "漫币".
  static QString toUnit(std::optional<qint64> price);
};
