#pragma once
// Physics for flings: a value that moves by itself over time (seconds) until it is done.

namespace platform {

class Simulation {
 public:
  virtual ~Simulation() = default;
  virtual double x(double seconds) const = 0;
  virtual double dx(double seconds) const = 0;
  virtual bool isDone(double seconds) const = 0;
};

struct SpringDescription {
  double mass = 1.0;
  double stiffness = 500.0;
  double damping = 44.72;  // 2 * sqrt(mass * stiffness): critical

  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
};

// A damped spring pulling from `start` (with `velocity` units per second) towards `end`.
class SpringSimulation : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                   double distanceTolerance = 0.001, double velocityTolerance = 0.001);
  double x(double seconds) const override;
  double dx(double seconds) const override;
  bool isDone(double seconds) const override;
  double end() const { return end_; }

 private:
  double end_;
  double distanceTolerance_;
  double velocityTolerance_;
  // y(t) = x(t) - end in one of three damped forms.
  enum class Kind { critical, over, under } kind_;
  double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0, w_ = 0;
};

// A fling that slows down by itself: v(t) = v0 * e^(-drag * t).
class FrictionSimulation : public Simulation {
 public:
  FrictionSimulation(double drag, double start, double velocity, double velocityTolerance = 10.0);
  double x(double seconds) const override;
  double dx(double seconds) const override;
  bool isDone(double seconds) const override;
  double finalX() const;

 private:
  double drag_, start_, velocity_, velocityTolerance_;
};

// The standard fling of an animation value: a critically damped stiff spring that
// aims a hair past the bound it flies to, so that it reaches the bound exactly.
SpringDescription flingSpring();
constexpr double kFlingOvershoot = 0.01;

// The spring that settles scroll positions and pages.
SpringDescription scrollSpring();

}  // namespace platform
