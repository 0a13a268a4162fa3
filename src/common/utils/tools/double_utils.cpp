/*
 * Settles NaN first, then near equality, and only then compares the order.
 */
#include "common/utils/tools/double_utils.h"

#include <cmath>

int DoubleUtils::compare(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return -1;
  if (std::fabs(a - b) < kTolerance) return 0;
  return a > b ? 1 : -1;
}
