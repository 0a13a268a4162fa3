#include "platform/animation_controller.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>

#include "platform/clock.h"
#include "platform/simulation.h"

namespace platform {

AnimationController::AnimationController(QObject* parent, int durationMs, double lower, double upper)
    : QObject(parent), lower_(lower), upper_(upper), durationMs_(durationMs), value_(lower) {
  frames_.setTimerType(Qt::PreciseTimer);
  connect(&frames_, &QTimer::timeout, this, &AnimationController::tick);
}

AnimationController::~AnimationController() { releaseWaiters(); }

void AnimationController::applyValue(double v) {
  v = std::clamp(v, lower_, upper_);
  if (v == value_) return;
  value_ = v;
  emit valueChanged(value_);
}

void AnimationController::setValue(double value) {
  stop();
  applyValue(value);
}

void AnimationController::stop() {
  if (!isAnimating()) return;
  finishRun();
}

void AnimationController::animateTo(double target, std::optional<int> durationMs, Curve curve) {
  stop();
  target = std::clamp(target, lower_, upper_);
  const double range = upper_ - lower_;
  // A partial run takes its share of the full duration, as a run from the other bound would.
  const int full = durationMs.value_or(durationMs_);
  const double share = range > 0 ? std::abs(target - value_) / range : 1.0;
  const qint64 ms = durationMs ? full : static_cast<qint64>(std::llround(full * share));
  if (ms <= 0 || target == value_) {
    applyValue(target);
    return;
  }
  curveRun_ = CurveRun{value_, target, ms, curve};
  startTicking();
}

void AnimationController::fling(double velocity) {
  const double target = velocity < 0 ? lower_ - kFlingOvershoot : upper_ + kFlingOvershoot;
  animateWith(std::make_unique<SpringSimulation>(flingSpring(), value_, target, velocity, kFlingOvershoot,
                                                 std::numeric_limits<double>::infinity()));
}

void AnimationController::animateWith(std::unique_ptr<Simulation> simulation) {
  stop();
  simulation_ = std::move(simulation);
  startTicking();
}

void AnimationController::startTicking() {
  ++runId_;
  startMs_ = Clock::monotonicMs();
  // Frames come at the display's pace in real time; only the progress of a run
  // follows the clock, so a test that holds the clock holds the run where it is.
  frames_.start(kFrameMs);
}

void AnimationController::tick() {
  // Listeners may stop or replace the run from inside valueChanged(); check after each step.
  const qint64 elapsed = Clock::monotonicMs() - startMs_;
  const quint64 run = runId_;
  if (curveRun_) {
    const double t = std::min(1.0, static_cast<double>(elapsed) / curveRun_->durationMs);
    const CurveRun c = *curveRun_;
    applyValue(t >= 1.0 ? c.to : c.from + (c.to - c.from) * ease(c.curve, t));
    if (t >= 1.0 && run == runId_ && curveRun_) finishRun();
    return;
  }
  if (simulation_) {
    const double seconds = elapsed / 1000.0;
    const double x = simulation_->x(seconds);
    const double v = simulation_->dx(seconds);
    const bool done = simulation_->isDone(seconds);
    applyValue(x);
    if (run != runId_ || !simulation_) return;
    const bool atBound = (x >= upper_ && v >= 0) || (x <= lower_ && v <= 0);
    if (done || atBound) finishRun();
  }
}

void AnimationController::finishRun() {
  frames_.stop();
  simulation_.reset();
  curveRun_.reset();
  releaseWaiters();
  emit ended();
}

void AnimationController::releaseWaiters() {
  // Not through this object: a call queued to a controller that is being destroyed is
  // dropped with it, and its waiter would never end.
  for (const Waiter& waiter : std::exchange(waiters_, {})) {
    QTimer::singleShot(0, QCoreApplication::instance(), [waiter] {
      if (*waiter.waiting) waiter.handle.resume();
    });
  }
}

QCoro::Task<> AnimationController::whenDone() {
  if (!isAnimating()) co_return;
  // A waiter that is itself destroyed first is not resumed.
  auto waiting = std::make_shared<bool>(true);
  const auto gone = qScopeGuard([waiting] { *waiting = false; });
  struct Ended {
    std::vector<Waiter>* waiters;
    std::shared_ptr<bool> waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters->push_back({handle, waiting}); }
    void await_resume() const noexcept {}
  };
  Ended ended{&waiters_, waiting};  // named: a temporary in a co_await is not safe with every compiler
  co_await ended;
}

}  // namespace platform
