#pragma once
// Shakes its child up and down once, over its duration, each time the trigger
// turns true (the download records icon when a download starts), and sets the
// trigger back to false at once. A trigger during a shake does not restart it.

#include <QPointer>
#include <QWidget>

#include "platform/observable.h"

namespace platform {
class AnimationController;
}

class ShakeAnimation : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kAmplitude = 2.0;

  // The child's vertical offset at the controller's progress (0 to 1) for `count` shakes.
  static double offsetAt(double progress, int count);

  ShakeAnimation(QWidget* child, platform::ObservableBool* trigger, int count, int durationMs,
                 QWidget* parent = nullptr);
  ~ShakeAnimation() override;

  QWidget* child() const { return child_; }
  double progress() const;
  bool isShaking() const;
  double offset() const { return offsetAt(progress(), count_); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QWidget* child_;
  QPointer<platform::ObservableBool> trigger_;
  int count_;
  platform::AnimationController* controller_;
};
