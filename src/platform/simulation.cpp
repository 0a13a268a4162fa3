/*
 * Computes spring and friction motion in closed form. Each constructor fixes its coefficients
 * once; position, velocity and the done test then depend only on the time passed in, so they can
 * be asked for any time in any order. The spring works on the distance to its end, which x() adds
 * back.
 */
#include "platform/simulation.h"

#include <cmath>

namespace platform {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  return {mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

SpringDescription flingSpring() { return SpringDescription::withDampingRatio(1.0, 500.0, 1.0); }

// A ratio above 1 is overdamped: damping is 1.1 * 2 * sqrt(50), about 15.56, so cmk is 242 - 200 =
// 42 and the spring takes the `over` form.
SpringDescription scrollSpring() { return SpringDescription::withDampingRatio(0.5, 100.0, 1.1); }

SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double velocity,
                                   double distanceTolerance, double velocityTolerance)
    : end_(end), distanceTolerance_(distanceTolerance), velocityTolerance_(velocityTolerance) {
  const double y0 = start - end;
  const double cmk = s.damping * s.damping - 4 * s.mass * s.stiffness;
  // Compared with a tolerance because the square root rounds; close to zero the other two forms
  // would divide by a nearly zero r2_ - r1_ or w_.
  if (std::abs(cmk) < 1e-9) {
    kind_ = Kind::critical;
    r1_ = -s.damping / (2 * s.mass);
    c1_ = y0;
    c2_ = velocity - r1_ * c1_;
  } else if (cmk > 0) {
    kind_ = Kind::over;
    r1_ = (-s.damping - std::sqrt(cmk)) / (2 * s.mass);
    r2_ = (-s.damping + std::sqrt(cmk)) / (2 * s.mass);
    // Solves c1 + c2 = y0 and r1 * c1 + r2 * c2 = velocity, the state at time 0.
    c2_ = (velocity - r1_ * y0) / (r2_ - r1_);
    c1_ = y0 - c2_;
  } else {
    kind_ = Kind::under;
    w_ = std::sqrt(4 * s.mass * s.stiffness - s.damping * s.damping) / (2 * s.mass);
    r1_ = -s.damping / (2 * s.mass);
    c1_ = y0;
    c2_ = (velocity - r1_ * c1_) / w_;
  }
}

double SpringSimulation::x(double t) const {
  switch (kind_) {
    case Kind::critical:
      return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::over:
      return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::under:
      return end_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
  }
  return end_;
}

double SpringSimulation::dx(double t) const {
  switch (kind_) {
    case Kind::critical: {
      const double e = std::exp(r1_ * t);
      return r1_ * (c1_ + c2_ * t) * e + c2_ * e;
    }
    case Kind::over:
      return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
      const double e = std::exp(r1_ * t);
      const double c = std::cos(w_ * t), s = std::sin(w_ * t);
      return e * (r1_ * (c1_ * c + c2_ * s) + w_ * (c2_ * c - c1_ * s));
    }
  }
  return 0;
}

bool SpringSimulation::isDone(double t) const {
  // Both tests are needed: an underdamped spring crosses its end at speed, and stands still for an
  // instant at each turning point.
  return std::abs(x(t) - end_) < distanceTolerance_ && std::abs(dx(t)) < velocityTolerance_;
}

FrictionSimulation::FrictionSimulation(double drag, double start, double velocity, double velocityTolerance)
    : drag_(drag), start_(start), velocity_(velocity), velocityTolerance_(velocityTolerance) {}

double FrictionSimulation::x(double t) const { return start_ + velocity_ * (1 - std::exp(-drag_ * t)) / drag_; }

double FrictionSimulation::dx(double t) const { return velocity_ * std::exp(-drag_ * t); }

bool FrictionSimulation::isDone(double t) const { return std::abs(dx(t)) < velocityTolerance_; }

// The limit of x() for a positive drag: from 0 at 1000 units per second with drag 2 it is 500.
double FrictionSimulation::finalX() const { return start_ + velocity_ / drag_; }

}  // namespace platform
