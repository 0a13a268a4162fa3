/*
 * Asks platform::SystemUi for the current orientation on each call and changes the allowed
 * orientations only when the screen is turned the other way. Restoring calls the registered
 * function each time, so a changed setting takes effect without registering again.
 */
#include "common/utils/tools/screen_orientation.h"

namespace {

std::function<int()>& storedDirection() {
  static std::function<int()> source;
  return source;
}

}  // namespace

platform::Orientation ScreenOrientation::getOrientation() { return platform::SystemUi::instance().orientation(); }

void ScreenOrientation::rotate(int direction) {
  using platform::DeviceOrientation;
  const platform::Orientation now = getOrientation();
  if (direction == portrait && now == platform::Orientation::landscape) {
    platform::SystemUi::instance().setPreferredOrientations(
        {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown});
  } else if (direction == landscape && now == platform::Orientation::portrait) {
    platform::SystemUi::instance().setPreferredOrientations(
        {DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight});
  }
}

void ScreenOrientation::restore() {
  // An empty std::function throws when called, hence the test first.
  const auto& source = storedDirection();
  rotate(source ? source() : portrait);
}

void ScreenOrientation::setStoredDirectionSource(std::function<int()> source) { storedDirection() = std::move(source); }
