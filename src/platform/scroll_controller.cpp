#include "platform/scroll_controller.h"

namespace platform {

void ScrollController::attach(Scrollable* view) {
  detach();
  view_ = view;
  if (view) connection_ = connect(view, &Scrollable::scrolled, this, &ScrollController::changed);
}

void ScrollController::detach() {
  if (connection_) disconnect(connection_);
  view_ = nullptr;
}

void ScrollController::jumpTo(double pixels) {
  if (view_) view_->jumpTo(pixels);
}

void ScrollController::animateTo(double pixels, int durationMs, Curve curve) {
  if (view_) view_->animateTo(pixels, durationMs, curve);
}

}  // namespace platform
