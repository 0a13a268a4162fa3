#include <gtest/gtest.h>

#include <QLabel>

#include "common/extension/sliver_app_bar.h"
#include "platform/clock.h"
#include "platform/scroll_view.h"
#include "support/async.h"

using testing_support::spinUntil;

TEST(SliverAppBarMath, ExtentsCollapseFractionAndToolbarFade) {
  using M = SliverAppBarMath;
  EXPECT_EQ(M::minExtent(0), 48);
  EXPECT_EQ(M::minExtent(24), 72);
  EXPECT_EQ(M::maxExtent(0, std::nullopt), 94);  // toolbar and tab bar
  EXPECT_EQ(M::maxExtent(24, 200.0), 224);
  EXPECT_EQ(M::maxExtent(0, 10.0), 48);  // never below the minimum
  struct Case {
    double shrink, min, max, fraction;
  } cases[] = {
      {0, 48, 94, 0.0},   {23, 48, 94, 0.5}, {46, 48, 94, 1.0}, {300, 48, 94, 1.0},  // 0 at the top, 1 at the tab bar
      {-10, 48, 94, 0.0},                                                            // pulled past the top
      {76, 72, 224, 0.5}, {0, 48, 48, 1.0},  // a header that cannot collapse counts as collapsed
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(M::collapseFraction(c.shrink, c.min, c.max), c.fraction) << c.shrink << " " << c.max;
  }
  EXPECT_DOUBLE_EQ(M::toolbarOpacity(0, 94, 0), 1.0);
  EXPECT_DOUBLE_EQ(M::toolbarOpacity(23, 94, 0), 0.5);
  EXPECT_DOUBLE_EQ(M::toolbarOpacity(46, 94, 0), 0.0);
  // Floating: scrolling on hides it with the list; the first move back brings it back.
  EXPECT_EQ(M::floatingOffset(0, std::nullopt, 30, 94, false), 30);
  EXPECT_EQ(M::floatingOffset(30, 30.0, 500, 94, false), 500);
  EXPECT_EQ(M::floatingOffset(500, 500.0, 480, 94, true), 74);  // 94 − 20
  EXPECT_EQ(M::floatingOffset(74, 480.0, 490, 94, false), 84);
  EXPECT_EQ(M::floatingOffset(10, 500.0, 400, 94, false), 10);  // moved back in code, not by the user
}

namespace {

struct Home {
  Home() {
    platform::Clock::setScale(20);
    SliverAppBar::Options o;
    o.bottom = new QLabel(QStringLiteral("推荐  排行  完结"));
    o.flexibleSpace = new QLabel(QStringLiteral("header"));
    o.collapseListener = [this](double f) { fractions.push_back(f); };
    auto bar = std::make_unique<SliverAppBar>(std::move(o));
    header = bar.get();
    std::vector<std::unique_ptr<platform::Sliver>> s;
    s.push_back(std::move(bar));
    s.push_back(std::make_unique<platform::ListSliver>(
        100, [](int i, QWidget* p) { return new QLabel(QStringLiteral("card %1").arg(i), p); }, 50.0));
    view.resize(375, 812);
    view.setSlivers(std::move(s));
    view.show();
  }
  platform::ScrollView view;
  SliverAppBar* header = nullptr;
  std::vector<double> fractions;
};

}  // namespace

TEST(SliverAppBar, CollapsesToItsTabBarFrameByFrameAndFloatsBack) {
  Home h;
  ASSERT_FALSE(h.fractions.empty());
  EXPECT_EQ(h.fractions.back(), 0.0);
  EXPECT_EQ(h.header->appBar()->height(), 94);
  // Scrolled up by hand, 10 px at a time: every frame reports the fraction.
  h.fractions.clear();
  auto drag = h.view.drag();
  for (int i = 0; i < 8; ++i) drag->update(-10);
  // Built on every move that shrinks it, also once it is down to the tab bar.
  ASSERT_EQ(h.fractions.size(), 8u);
  for (size_t i = 1; i < 5; ++i) EXPECT_GT(h.fractions[i], h.fractions[i - 1]);
  EXPECT_NEAR(h.fractions[0], 10.0 / 46, 1e-9);
  EXPECT_EQ(h.fractions.back(), 1.0);
  EXPECT_EQ(h.header->appBar()->height(), 48);
  EXPECT_EQ(h.header->appBar()->y(), 0);  // pinned
  EXPECT_EQ(h.header->appBar()->toolbarOpacity(), 0.0);
  for (int i = 0; i < 50; ++i) drag->update(-10);
  EXPECT_EQ(h.header->appBar()->y(), 0);
  // The first moves back towards the top bring the toolbar back, far down the list.
  drag->update(30);
  drag->update(30);
  EXPECT_EQ(h.header->appBar()->height(), 60);  // 94 − (94 − 60)
  EXPECT_GT(h.view.pixels(), 400);
  // Let go there: it snaps open in 200 ms, frame by frame. The clock all but stands and
  // is moved on 40 ms a frame, so that every machine, however busy, sees the frames.
  platform::Clock::setScale(1e-6);
  h.fractions.clear();
  drag->end(0);
  drag.reset();
  for (int step = 0; step < 20 && h.header->isSnapping(); ++step) {
    const size_t frames = h.fractions.size();
    platform::Clock::advance(40);
    ASSERT_TRUE(spinUntil([&] { return h.fractions.size() > frames || !h.header->isSnapping(); }));
  }
  ASSERT_TRUE(spinUntil([&] { return !h.header->isSnapping() && h.header->appBar()->height() == 94; }));
  EXPECT_GE(h.fractions.size(), 4u);
  EXPECT_EQ(h.fractions.back(), 0.0);
  EXPECT_EQ(h.header->appBar()->toolbarOpacity(), 1.0);
}

TEST(SliverAppBar, LetGoWhileScrollingOnItSnapsShut) {
  Home h;
  auto drag = h.view.drag();
  drag->update(-200);
  drag->update(60);  // back a little: the toolbar shows again
  EXPECT_EQ(h.header->appBar()->height(), 60);
  drag->update(-10);  // and on again
  EXPECT_EQ(h.header->appBar()->height(), 50);
  drag->end(0);
  drag.reset();
  ASSERT_TRUE(spinUntil([&] { return !h.header->isSnapping() && h.fractions.back() == 1.0; }));
  EXPECT_EQ(h.header->appBar()->height(), 48);
  EXPECT_EQ(h.view.pixels(), 150);  // the list itself stays where it was let go
}
