#pragma once
// A value that animates between two bounds, frame by frame, on platform::Clock time.
//
// A run ends with ended() when it reaches its target, is stopped or is replaced by
// another run. whenDone() awaits the end, and also returns when the controller is
// destroyed mid-run, which emits nothing: its owner's slots would run on an object
// that is half destroyed (a child goes in its parent's destructor).

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include "platform/easing.h"

namespace platform {

class Simulation;

class AnimationController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;

  explicit AnimationController(QObject* parent, int durationMs = 300, double lower = 0.0, double upper = 1.0);
  ~AnimationController() override;

  double value() const { return value_; }
  // Moves at once (stopping a run) and tells the listeners.
  void setValue(double value);
  double lowerBound() const { return lower_; }
  double upperBound() const { return upper_; }
  bool isAnimating() const { return simulation_ != nullptr || curveRun_.has_value(); }
  int durationMs() const { return durationMs_; }

  // Runs to a value in durationMs (or the given duration) along the curve.
  void animateTo(double target, std::optional<int> durationMs = std::nullopt, Curve curve = Curve::linear);
  void forward() { animateTo(upper_); }
  void reverse() { animateTo(lower_); }
  // The standard spring fling: towards the upper bound for a positive velocity
  // (units per second), else towards the lower bound.
  void fling(double velocity = 1.0);
  // Runs a simulation; its value is clamped to the bounds.
  void animateWith(std::unique_ptr<Simulation> simulation);
  void stop();

  // Completes when the current run ends (at once when none runs).
  QCoro::Task<> whenDone();

 signals:
  void valueChanged(double value);
  void ended();

 private:
  struct CurveRun {
    double from, to;
    qint64 durationMs;
    Curve curve;
  };
  void startTicking();
  void tick();
  void finishRun();
  void applyValue(double v);
  // Resumes the callers of whenDone() from the application's loop.
  void releaseWaiters();

  struct Waiter {
    std::coroutine_handle<> handle;
    std::shared_ptr<bool> waiting;  // false once the waiting coroutine is gone
  };

  double lower_, upper_;
  int durationMs_;
  double value_;
  QTimer frames_;
  qint64 startMs_ = 0;
  quint64 runId_ = 0;
  std::unique_ptr<Simulation> simulation_;
  std::optional<CurveRun> curveRun_;
  std::vector<Waiter> waiters_;
};

}  // namespace platform
