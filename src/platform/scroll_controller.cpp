/*
 * Forwards reads and moves to one scrolling view held by a guarded pointer, and re-emits that
 * view's scrolled signal as its own. Once the view is destroyed, reads give 0 and moves do
 * nothing.
 */
#include "platform/scroll_controller.h"

#include "platform/scrollable.h"

namespace platform {

void ScrollController::attach(Scrollable* view) {
  // Without this, a view attached earlier would stay connected and still trigger changed.
  detach();
  view_ = view;
  if (view) connection_ = connect(view, &Scrollable::scrolled, this, &ScrollController::changed);
}

void ScrollController::detach() {
  if (connection_) disconnect(connection_);
  view_ = nullptr;
}

Scrollable* ScrollController::position() const { return view_; }

double ScrollController::offset() const { return view_ ? view_->pixels() : 0.0; }

double ScrollController::maxScrollExtent() const { return view_ ? view_->maxScrollExtent() : 0.0; }

void ScrollController::jumpTo(double pixels) {
  if (view_) view_->jumpTo(pixels);
}

void ScrollController::animateTo(double pixels, int durationMs, Curve curve) {
  if (view_) view_->animateTo(pixels, durationMs, curve);
}

}  // namespace platform
