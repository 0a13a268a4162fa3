#include "platform/easing.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

double bezierPoint(double a, double b, double m) {
  // One coordinate of the curve at parameter m, with the end points 0 and 1.
  const double n = 1.0 - m;
  return 3 * a * n * n * m + 3 * b * n * m * m + m * m * m;
}

}  // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // x is monotonic for control points inside 0..1: bisect for the parameter whose x is t.
  double lo = 0, hi = 1, m = t;
  for (int i = 0; i < 48; ++i) {
    m = (lo + hi) / 2;
    const double x = bezierPoint(x1, x2, m);
    if (std::abs(x - t) < 1e-7) break;
    (x < t ? lo : hi) = m;
  }
  return bezierPoint(y1, y2, m);
}

double ease(Curve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case Curve::linear:
      return t;
    case Curve::easeIn:
      return cubicBezier(0.42, 0, 1, 1, t);
    case Curve::easeOut:
      return cubicBezier(0, 0, 0.58, 1, t);
    case Curve::easeInOut:
      return cubicBezier(0.42, 0, 0.58, 1, t);
    case Curve::fastOutSlowIn:
      return cubicBezier(0.4, 0, 0.2, 1, t);
    case Curve::decelerate:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case Curve::easeOutBack:
      return cubicBezier(0.175, 0.885, 0.32, 1.275, t);
  }
  return t;
}

}  // namespace platform
