/*
 * Keeps the bars, the allowed orientations and the current one in a single shared object, whose
 * setters store a new value before they signal it and stay silent when nothing changes.
 */
#include "platform/system_ui.h"

namespace platform {

SystemUi& SystemUi::instance() {
  static SystemUi* ui = new SystemUi;  // lives for the run, like the phone's system UI
  return *ui;
}

void SystemUi::setBars(SystemBars bars) {
  if (bars == bars_) return;
  bars_ = bars;
  emit barsChanged(bars_);
}

void SystemUi::setPreferredOrientations(const QList<DeviceOrientation>& orientations) {
  if (orientations != preferred_) {
    preferred_ = orientations;
    emit preferredOrientationsChanged(preferred_);
  }
  if (!preferred_.isEmpty() && !preferred_.contains(current_)) {
    current_ = preferred_.first();
    emit orientationChanged(current_);
  }
}

Orientation SystemUi::orientation() const {
  return current_ == DeviceOrientation::landscapeLeft || current_ == DeviceOrientation::landscapeRight
             ? Orientation::landscape
             : Orientation::portrait;
}

void SystemUi::reset() {
  setBars(SystemBars::topAndBottom);
  // An empty list allows the current orientation, so this call turns nothing and the return to
  // portrait needs its own step below.
  setPreferredOrientations({});
  if (current_ != DeviceOrientation::portraitUp) {
    current_ = DeviceOrientation::portraitUp;
    emit orientationChanged(current_);
  }
}

}  // namespace platform
