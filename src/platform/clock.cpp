/*
 * Keeps a virtual time that can run faster than real time and skip ahead, and converts waits in it
 * to real timer intervals. One state, made on first use and guarded by its mutex, holds the
 * anchor, scales and offset, and the static methods lock it for each access. Wall time is virtual
 * elapsed time added to a base read from the system clock at creation and at reset, so system
 * clock changes in between do not show.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace platform {
namespace {

// Virtual time = base + (real elapsed since anchor) * scale + offset.
struct ClockState {
  QMutex mutex;
  QElapsedTimer real;
  qint64 wallBaseMs = 0;
  qint64 monotonicBaseMs = 0;
  qint64 anchorRealMs = 0;
  double scale = 1.0;
  double peerScale = 1.0;
  qint64 offsetMs = 0;

  ClockState() {
    real.start();
    wallBaseMs = QDateTime::currentMSecsSinceEpoch();
  }

  // Combines fields that must belong together, so the caller holds the mutex. At scale 100, 70
  // real ms since the anchor count as 7000.
  qint64 virtualElapsed() const {
    const qint64 sinceAnchor = real.elapsed() - anchorRealMs;
    return monotonicBaseMs + static_cast<qint64>(std::llround(sinceAnchor * scale)) + offsetMs;
  }
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

qint64 Clock::monotonicMs() {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.virtualElapsed();
}

qint64 Clock::nowMs() {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.wallBaseMs + s.virtualElapsed();
}

QDateTime Clock::now() { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

namespace {

int realIntervalMs(qint64 virtualMs, double virtualPerReal) {
  if (virtualMs <= 0) return 0;
  const double realMs = static_cast<double>(virtualMs) / virtualPerReal;
  // Rounding up keeps a timer from firing before its virtual deadline: 250 ms at scale 100 is 2.5
  // and becomes 3. The upper bound keeps the cast to int in range.
  const double clamped = std::clamp(std::ceil(realMs), 1.0, static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(clamped);
}

}  // namespace

// The scale is read once, so an interval already handed out does not follow a later setScale().
int Clock::timerMs(qint64 virtualMs) { return realIntervalMs(virtualMs, scale()); }

std::chrono::milliseconds Clock::timer(std::chrono::milliseconds virtualDuration) {
  return std::chrono::milliseconds(timerMs(virtualDuration.count()));
}

int Clock::peerTimerMs(qint64 virtualMs) { return realIntervalMs(virtualMs, peerScale()); }

std::chrono::milliseconds Clock::peerTimer(std::chrono::milliseconds virtualDuration) {
  return std::chrono::milliseconds(peerTimerMs(virtualDuration.count()));
}

void Clock::setPeerScale(double virtualPerReal) {
  // The negated test also refuses NaN; realIntervalMs divides by this value and needs it positive.
  if (!(virtualPerReal > 0)) return;
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  s.peerScale = virtualPerReal;
}

double Clock::peerScale() {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.peerScale;
}

void Clock::setScale(double virtualPerReal) {
  if (!(virtualPerReal > 0)) return;
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  // Re-anchor so that virtual time stays continuous across the change.
  s.monotonicBaseMs = s.virtualElapsed() - s.offsetMs;
  // The anchor and scale may change only after the base is taken, since virtualElapsed() uses the
  // old ones. The offset was left out of the base because it is added again on each reading.
  s.anchorRealMs = s.real.elapsed();
  s.scale = virtualPerReal;
}

double Clock::scale() {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.scale;
}

void Clock::advance(qint64 ms) {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  // Negative steps count as zero, so virtual time cannot be moved back here.
  s.offsetMs += std::max<qint64>(0, ms);
}

void Clock::reset() {
  ClockState& s = state();
  QMutexLocker lock(&s.mutex);
  s.monotonicBaseMs = 0;
  s.anchorRealMs = s.real.elapsed();
  s.offsetMs = 0;
  s.scale = 1.0;
  s.peerScale = 1.0;
  s.wallBaseMs = QDateTime::currentMSecsSinceEpoch();
}

}  // namespace platform
