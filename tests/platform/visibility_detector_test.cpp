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

// Many cards under one page: each widget on the way up is watched once for all of
// them, a page moved into another window is measured against its new ancestors
// (and no longer hears the old ones), and the watches go with the last card.
TEST(VisibilityDetector, CardsOfOnePageShareTheirWatchesAcrossAMoveToAnotherWindow) {
  ASSERT_EQ(VisibilityDetector::watchedWidgetCount(), 0);
  QWidget window, otherWindow;
  window.resize(200, 400);
  otherWindow.resize(200, 400);
  auto* viewport = new QWidget(&window);
  viewport->setGeometry(0, 0, 200, 300);
  auto* otherViewport = new QWidget(&otherWindow);
  otherViewport->setGeometry(0, 0, 200, 150);
  auto* page = new QWidget(viewport);
  page->setGeometry(0, 0, 200, 600);
  constexpr int kCards = 6;
  std::vector<double> heard(kCards, 0);  // a card never seen reports nothing
  for (int i = 0; i < kCards; ++i) {
    auto* card = new QWidget(page);
    card->setGeometry(0, i * 100, 100, 100);
    new VisibilityDetector(card, [&heard, i](double f) { heard[size_t(i)] = f; });
  }
  window.show();
  otherWindow.show();
  // The cards, their page, the viewport and the window.
  EXPECT_EQ(VisibilityDetector::watchedWidgetCount(), kCards + 3);
  const auto heardAll = [&](std::vector<double> expected) {
    return spinUntil([&] {
      for (size_t i = 0; i < expected.size(); ++i) {
        if (!qFuzzyCompare(heard[i] + 1, expected[i] + 1)) return false;
      }
      return true;
    });
  };
  EXPECT_TRUE(heardAll({1, 1, 1, 0, 0, 0}));

  page->move(0, -150);  // scrolled: one shared watch tells every card
  EXPECT_TRUE(heardAll({0, 0.5, 1, 1, 0.5, 0}));

  page->setParent(otherViewport);
  page->move(0, 0);
  page->show();
  EXPECT_TRUE(heardAll({1, 0.5, 0, 0, 0, 0}));
  EXPECT_EQ(VisibilityDetector::watchedWidgetCount(), kCards + 3);
  viewport->resize(200, 0);  // the old viewport is none of theirs any more
  otherViewport->resize(200, 250);
  EXPECT_TRUE(heardAll({1, 1, 0.5, 0, 0, 0}));

  delete page;
  EXPECT_EQ(VisibilityDetector::watchedWidgetCount(), 0);
  EXPECT_TRUE(heardAll({0, 0, 0, 0, 0, 0}));
}

}  // namespace
