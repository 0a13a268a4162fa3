#include "platform/screen_adaptation.h"

#include <gtest/gtest.h>

namespace {

using platform::ScreenAdaptation;

struct FitCase {
  QSize available;
  QSize expected;
};

TEST(ScreenAdaptationTest, TheWindowKeepsTheDesignShapeAndOnlyShrinksToFit) {
  const FitCase cases[] = {
      {{1920, 1080}, {375, 812}},  // room enough: the design size itself
      {{375, 812}, {375, 812}},    // exactly the design size
      {{1366, 700}, {323, 700}},   // a low screen: the height decides
      {{300, 2000}, {300, 649}},   // a narrow one: the width decides
      {{0, 0}, {375, 812}},        // no screen description: the design size
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(ScreenAdaptation::fit(ScreenAdaptation::kDesignSize, c.available), c.expected)
        << c.available.width() << "x" << c.available.height();
  }
}

TEST(ScreenAdaptationTest, WithoutAScreenTheWindowOpensAtTheDesignSize) {
  EXPECT_EQ(ScreenAdaptation::windowSize(nullptr), QSize(375, 812));
}

}  // namespace
