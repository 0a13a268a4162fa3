/*
 * Turns scroll notifications into paired start and end callbacks. The static function decides from
 * the idle flag and the notification alone; the listener set up in the constructor keeps the flag
 * and makes the calls.
 */
#include "common/widgets/scroll_horizontal_listener.h"

#include "platform/scroll_notification.h"

ScrollHorizontalListener::Call ScrollHorizontalListener::onNotification(
    bool& idle, const platform::ScrollNotification& notification) {
  using Kind = platform::ScrollNotification::Kind;
  if (notification.depth != 0 || notification.metrics.axis != Qt::Horizontal) return Call::none;
  // The flag pairs the calls: start, start, end, end gives start, none, end, none.
  if (notification.kind == Kind::start && idle) {
    idle = false;
    return Call::start;
  }
  if (notification.kind == Kind::end && !idle) {
    idle = true;
    return Call::end;
  }
  return Call::none;
}

ScrollHorizontalListener::ScrollHorizontalListener(QWidget* child, std::function<void()> onStart,
                                                   std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), child_(child), onStart_(std::move(onStart)), onEnd_(std::move(onEnd)) {
  if (child_) child_->setParent(this);
  platform::ScrollNotifications::listen(this, [this](const platform::ScrollNotification& n) {
    // The flag is already updated when a callback runs.
    const Call call = onNotification(idle_, n);
    // The callbacks may rebuild the page around us; nothing of ours is touched after them.
    if (call == Call::start && onStart_) onStart_();
    // The local result is tested first, so after a start callback no member is read here.
    if (call == Call::end && onEnd_) onEnd_();
    return true;
  });
}

QSize ScrollHorizontalListener::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void ScrollHorizontalListener::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
}
