/*
 * Keeps one claim mark per area in a static pair; setUp lets just one area hold it, and indices
 * other than 0 and 1 do nothing.
 */
#include "common/utils/turn/base/area_pointer.h"

std::array<int, 2> AreaPointer::sign{0, 0};

namespace {

bool valid(int area) { return area == 0 || area == 1; }

}  // namespace

void AreaPointer::setUp(int area) {
  if (!valid(area)) return;
  if (sign[1 - area] == 1) return;
  sign[area] = 1;
}

bool AreaPointer::can(int area) { return valid(area) && sign[area] == 1; }

void AreaPointer::reset(int area) {
  if (valid(area)) sign[area] = 0;
}

void AreaPointer::clean() { sign = {0, 0}; }
