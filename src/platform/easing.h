#pragma once
// The easing curves that the shared views animate with.

namespace platform {

enum class Curve {
  linear,
  easeIn,         // cubic (0.42, 0, 1, 1)
  easeOut,        // cubic (0, 0, 0.58, 1): the app bar's snap
  easeInOut,      // cubic (0.42, 0, 0.58, 1)
  fastOutSlowIn,  // cubic (0.4, 0, 0.2, 1): the container transform
  decelerate,     // 1 - (1 - t)^2: cross-fades that settle
  easeOutBack,    // cubic (0.175, 0.885, 0.32, 1.275): grows a little past the end, then settles
};

// The eased progress for a linear progress t; t is clamped to 0..1 and the ends are exact
// (easeOutBack goes above 1 on the way).
double ease(Curve curve, double t);

// A cubic Bezier from (0, 0) to (1, 1) with the two inner control points.
double cubicBezier(double x1, double y1, double x2, double y2, double t);

}  // namespace platform
