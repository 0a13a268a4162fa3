#pragma once
// Turning the screen between portrait and landscape around the comic reader.

#include "platform/system_ui.h"

#include <functional>

class ScreenOrientation {
 public:
  static constexpr int portrait = 0;
  static constexpr int landscape = 1;

  static platform::Orientation getOrientation();

  // 0 while in landscape allows only the two portrait orientations; 1 while in
  // portrait only the two landscape ones; anything else changes nothing.
  static void rotate(int direction);

  // rotate() with the comic reader's stored direction.
  static void restore();

  // The comic reader's stored direction comes from its settings, which sit
  // above this layer: they register their reader here at start-up. Until then,
  // and with an empty function, the direction is portrait.
  static void setStoredDirectionSource(std::function<int()> source);
};
