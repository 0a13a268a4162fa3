/*
 * Follows a scroll view around its end and at the collapse offset. Each update goes through
 * onUpdate(), which changes the state and returns what happened; the listener then calls back in a
 * fixed order: header, progress, pull. The start of a gesture arms the pull again.
 */
#include "common/widgets/scroll_out_of_bounds_listener.h"

ScrollOutOfBoundsListener::Effects ScrollOutOfBoundsListener::onUpdate(State& state, double offset,
                                                                       double maxScrollExtent, double scrollDelta,
                                                                       double triggerDistance, double collapseOffset) {
  Effects effects;
  // An offset equal to the collapse offset does not count as above it. Only a crossing is
  // reported, not every update.
  const bool expanded = offset > collapseOffset;
  if (expanded != state.expanded) {
    state.expanded = expanded;
    effects.expandedChanged = expanded;
  }
  const double over = offset - maxScrollExtent;
  if (over > 0 && over < kFadeDistance) {
    // Fades from 1 at the end towards 0 at kFadeDistance: with an extent of 1000, offset 1030 is
    // 30 over and gives 0.5.
    state.progress = 1 - over / kFadeDistance;
    // A negative delta means the offset is on its way back. With a trigger distance of 20, coming
    // back to 35 over fires the pull, and disarming stops the following updates from firing it
    // again.
    if (scrollDelta < 0 && over > triggerDistance && state.pullArmed) {
      state.pullArmed = false;
      effects.pull = true;
    }
  } else if (over < 0 && state.progress != 1.0) {
    state.progress = 1.0;
  }
  return effects;
}

ScrollOutOfBoundsListener::ScrollOutOfBoundsListener(QWidget* child, double triggerDistance, double collapseOffset,
                                                     std::function<void(double)> onProgress,
                                                     std::function<void()> onPull,
                                                     std::function<void(bool)> onAppBarExpanded, QWidget* parent)
    : QWidget(parent),
      child_(child),
      triggerDistance_(triggerDistance),
      collapseOffset_(collapseOffset),
      onProgress_(std::move(onProgress)),
      onPull_(std::move(onPull)),
      onAppBarExpanded_(std::move(onAppBarExpanded)) {
  if (child_) child_->setParent(this);
  platform::ScrollNotifications::listen(this, [this](const platform::ScrollNotification& n) {
    using Kind = platform::ScrollNotification::Kind;
    if (n.kind == Kind::update) {
      // Remembered so that progress is reported only when this update changed it.
      const double before = state_.progress;
      const Effects e = onUpdate(state_, n.metrics.pixels, n.metrics.maxScrollExtent, n.scrollDelta, triggerDistance_,
                                 collapseOffset_);
      if (e.expandedChanged && onAppBarExpanded_) onAppBarExpanded_(*e.expandedChanged);
      if (state_.progress != before && onProgress_) onProgress_(state_.progress);
      if (e.pull && onPull_) onPull_();
      return false;  // updates go on up
    }
    if (n.kind == Kind::start) state_.pullArmed = true;
    return true;
  });
}

void ScrollOutOfBoundsListener::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
}
