#pragma once
// Estimates how fast a pointer moves, from its recent positions and time stamps.
//
// A least-squares line through the samples of the last 100 ms; a pause of more
// than 40 ms between two samples starts afresh, so a finger that stops and then
// lifts has no speed.

#include <QPointF>
#include <QtGlobal>

#include <array>

namespace platform {

class VelocityTracker {
 public:
  static constexpr qint64 kHorizonMs = 100;
  static constexpr qint64 kPauseMs = 40;
  static constexpr double kMaxFlingVelocity = 8000.0;  // px/s
  static constexpr double kMinFlingVelocity = 50.0;    // px/s

  void addPosition(qint64 timeMs, QPointF position);
  // Pixels per second; zero with fewer than two usable samples. Capped at kMaxFlingVelocity.
  QPointF velocity() const;
  void reset() { count_ = 0; }

 private:
  struct Sample {
    qint64 timeMs;
    QPointF position;
  };
  static constexpr int kCapacity = 20;
  std::array<Sample, kCapacity> samples_{};
  int head_ = 0;  // next slot to write
  int count_ = 0;
};

}  // namespace platform
