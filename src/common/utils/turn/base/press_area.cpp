/*
 * Follows a single pointer from its press to its release and passes the positions to optional
 * callbacks. The role returned on the press decides whether the area listens; later events count
 * only if they carry the same pointer id.
 */
#include "common/utils/turn/base/press_area.h"

#include <QWidget>

PressArea* PressArea::attach(QWidget* widget, PressOwner owner, Callbacks callbacks) {
  if (!widget) return nullptr;
  return new PressArea(widget, owner, std::move(callbacks));
}

PressArea::PressArea(QWidget* widget, PressOwner owner, Callbacks callbacks)
    : QObject(widget), widget_(widget), owner_(owner), callbacks_(std::move(callbacks)) {
  platform::PointerRouter::attach(widget, this);
}

platform::PointerHandler::Role PressArea::pointerDown(const platform::PointerEvent& event) {
  platform::PointerRouter& router = platform::PointerRouter::instance();
  if (pointer_) return Role::none;
  // A control claims the press, and a reading area declines one already claimed, so the control
  // has to be asked first.
  if (owner_ == PressOwner::control) {
    router.claimPress(event.pointer, widget_);
  } else if (router.pressOwner(event.pointer)) {
    return Role::none;  // a control inside took it
  }
  pointer_ = event.pointer;
  if (callbacks_.onPointerDown) callbacks_.onPointerDown({event.position});
  return Role::listener;
}

void PressArea::pointerMove(const platform::PointerEvent& event) {
  if (pointer_ != event.pointer) return;
  if (callbacks_.onPointerMove) callbacks_.onPointerMove({event.position});
}

void PressArea::pointerUp(const platform::PointerEvent& event) {
  if (pointer_ != event.pointer) return;
  // Reset before the callback, so the area is already free for another press while it runs.
  pointer_.reset();
  if (callbacks_.onPointerUp) callbacks_.onPointerUp({event.position});
}

// Frees the area without telling the callbacks: a press can end with no onPointerUp.
void PressArea::pointerCancel(const platform::PointerEvent& event) {
  if (pointer_ == event.pointer) pointer_.reset();
}
