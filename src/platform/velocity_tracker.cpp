/*
 * Keeps the latest 20 samples in a ring and fits a least-squares line of position over time
 * through the newest unbroken run; the slope on each axis is the speed.
 */
#include "platform/velocity_tracker.h"

#include <algorithm>
#include <cmath>

namespace platform {

void VelocityTracker::addPosition(qint64 timeMs, QPointF position) {
  samples_[head_] = {timeMs, position};
  head_ = (head_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
}

QPointF VelocityTracker::velocity() const {
  if (count_ < 2) return {};
  // head_ is the next slot to write, so the newest sample lies one behind it; adding kCapacity
  // keeps the index from going negative when head_ is 0.
  const Sample& newest = samples_[(head_ + kCapacity - 1) % kCapacity];
  // Walk back from the newest sample while the samples are recent and continuous.
  double st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
  int n = 0;
  qint64 previousTime = newest.timeMs;
  for (int i = 0; i < count_; ++i) {
    const Sample& s = samples_[(head_ + kCapacity - 1 - i) % kCapacity];
    const qint64 age = newest.timeMs - s.timeMs;
    if (age > kHorizonMs || previousTime - s.timeMs > kPauseMs) break;
    previousTime = s.timeMs;
    const double t = -static_cast<double>(age) / 1000.0;  // seconds, newest at 0
    st += t;
    sx += s.position.x();
    sy += s.position.y();
    stt += t * t;
    stx += t * s.position.x();
    sty += t * s.position.y();
    ++n;
  }
  if (n < 2) return {};
  const double denominator = n * stt - st * st;
  // Samples that all share one time stamp leave no slope to compute.
  if (std::abs(denominator) < 1e-12) return {};
  const auto cap = [](double v) { return std::clamp(v, -kMaxFlingVelocity, kMaxFlingVelocity); };
  return {cap((n * stx - st * sx) / denominator), cap((n * sty - st * sy) / denominator)};
}

}  // namespace platform
