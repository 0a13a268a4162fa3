#include "platform/visibility_detector.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QStackedWidget>

namespace {

using platform::VisibilityDetector;
using testing_support::spinUntil;

TEST(VisibilityDetector, FractionFollowsClippingHidingAndMinimising) {
  QWidget window;
  window.resize(200, 400);
  auto* stack = new QStackedWidget(&window);
  stack->setGeometry(0, 0, 200, 300);  // the viewport
  auto* page = new QWidget;
  auto* other = new QWidget;
  stack->addWidget(page);
  stack->addWidget(other);
  auto* card = new QWidget(page);
  card->setGeometry(0, 0, 100, 100);
  std::vector<double> heard;
  new VisibilityDetector(card, [&](double f) { heard.push_back(f); });
  window.show();

  struct Case {
    const char* name;
    std::function<void()> change;
    double fraction;
  };
  const Case cases[] = {
      {"inside", [] {}, 1.0},
      {"scrolled 70 % out at the bottom", [&] { card->move(0, 270); }, 0.3},
      {"just off the end", [&] { card->move(0, 300); }, 0.0},
      {"back inside", [&] { card->move(0, 100); }, 1.0},
      {"another page on top", [&] { stack->setCurrentWidget(other); }, 0.0},
      {"its page shows again", [&] { stack->setCurrentWidget(page); }, 1.0},
      {"window minimised", [&] { window.setWindowState(Qt::WindowMinimized); }, 0.0},
      {"window restored",
       [&] {
         window.setWindowState(Qt::WindowNoState);
         window.show();
       },
       1.0},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(spinUntil([&] { return !heard.empty() && qFuzzyCompare(heard.back() + 1, c.fraction + 1); }))
        << c.name << ": " << (heard.empty() ? -1 : heard.back());
    EXPECT_NEAR(VisibilityDetector::visibleFraction(card), c.fraction, 1e-9) << c.name;
  }
  // A card that goes away reports that it is no longer seen.
  delete card;
  EXPECT_EQ(heard.back(), 0.0);
}

}  // namespace
