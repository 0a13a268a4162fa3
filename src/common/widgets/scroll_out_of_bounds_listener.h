#pragma once
// Watches a scroll view pulled past its end (the details page): the progress fades
// the bars, a pull that springs back calls on-pull once per gesture, and crossing
// the collapse offset reports whether the header is collapsed.

#include <QWidget>

#include <functional>

#include "platform/scroll_notification.h"

class ScrollOutOfBoundsListener : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFadeDistance = 60.0;

  struct State {
    double progress = 1.0;
    bool expanded = false;  // the offset is above the collapse offset
    bool pullArmed = true;  // on-pull may still run in this gesture
  };
  struct Effects {
    bool pull = false;
    std::optional<bool> expandedChanged;
  };
  // One scroll update: the new state and what to call.
  static Effects onUpdate(State& state, double offset, double maxScrollExtent, double scrollDelta,
                          double triggerDistance, double collapseOffset);

  ScrollOutOfBoundsListener(QWidget* child, double triggerDistance, double collapseOffset,
                            std::function<void(double)> onProgress, std::function<void()> onPull,
                            std::function<void(bool)> onAppBarExpanded, QWidget* parent = nullptr);
  double progress() const { return state_.progress; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  double triggerDistance_, collapseOffset_;
  std::function<void(double)> onProgress_;
  std::function<void()> onPull_;
  std::function<void(bool)> onAppBarExpanded_;
  State state_;
};
