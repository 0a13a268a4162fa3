/*
 * Moves its child along a sine wave while the controller runs. The trigger starts the controller,
 * each new value calls place(), and place() turns the progress into a vertical offset. A resize
 * goes through place() too, so the child keeps its offset during a shake.
 */
#include "common/widgets/shake_animation.h"

#include "platform/animation_controller.h"

#include <cmath>
#include <numbers>

double ShakeAnimation::offsetAt(double progress, int count) {
  const double v = -2.0 + 4.0 * progress;  // the running value goes from -2 to 2
  // The sine is zero at both ends, so the jump back to the start is not seen. For a count of 1 the
  // wave runs four times; at progress 0.0625, v is -1.75 and the offset 2.
  return kAmplitude * std::sin(v * count * 2.0 * std::numbers::pi);
}

ShakeAnimation::ShakeAnimation(QWidget* child, platform::ObservableBool* trigger, int count, int durationMs,
                               QWidget* parent)
    : QWidget(parent),
      child_(child),
      trigger_(trigger),
      count_(count),
      controller_(new platform::AnimationController(this, durationMs)) {
  setObjectName(QStringLiteral("ShakeAnimation"));
  child_->setParent(this);
  connect(controller_, &platform::AnimationController::valueChanged, this, [this] { place(); });
  connect(controller_, &platform::AnimationController::ended, this, [this] {
    // A finished shake goes back to its start, ready for the next trigger.
    if (controller_->value() >= controller_->upperBound()) controller_->setValue(controller_->lowerBound());
  });
  if (trigger_) {
    trigger_->bind(this, [this](bool on) {
      // Also ends the call that setting the trigger back to false may cause.
      if (!on) return;
      if (!controller_->isAnimating()) controller_->forward();
      trigger_->set(false);
    });
  }
}

ShakeAnimation::~ShakeAnimation() {
  // The trigger is not owned and may be gone first, which the QPointer shows.
  if (trigger_) trigger_->disconnect(this);
}

double ShakeAnimation::progress() const { return controller_->value(); }

bool ShakeAnimation::isShaking() const { return controller_->isAnimating(); }

QSize ShakeAnimation::sizeHint() const { return child_->sizeHint(); }

QSize ShakeAnimation::minimumSizeHint() const { return child_->minimumSizeHint(); }

void ShakeAnimation::resizeEvent(QResizeEvent*) { place(); }

void ShakeAnimation::place() { child_->setGeometry(0, static_cast<int>(std::lround(offset())), width(), height()); }
