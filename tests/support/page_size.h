#pragma once
// The design size of the window, the page size of the page-turn tests.

namespace testing_support {
inline constexpr double W = 375;
inline constexpr double H = 812;
}  // namespace testing_support
