#pragma once
// Two-area claim marks shared by every reader view, so that a press on a small
// control inside a page (area 0) is not also a page gesture (area 1).

#include <array>

class AreaPointer {
 public:
  // One mark per area: 0 free, 1 claimed.
  static std::array<int, 2> sign;

  // Claims the area unless the other one is claimed.
  static void setUp(int area);
  // The area holds the claim.
  static bool can(int area);
  static void reset(int area);
  // Frees both areas; the readers call it when they close.
  static void clean();
};
