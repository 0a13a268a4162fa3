#pragma once
// Comparison of layout coordinates with a tolerance, so that rounding noise
// never decides whether a line still fits on a page.

class DoubleUtils {
 public:
  static constexpr double kTolerance = 1e-10;

  // 0 when a and b differ by less than kTolerance; else 1 when a > b, else -1
  // (also when either is not a number).
  static int compare(double a, double b);
};
