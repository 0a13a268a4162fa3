/*
 * Checks the throttle, the debounce and the tips built on timing, all against a virtual clock that
 * can be scaled or moved forward. The throttle runs a call at once and refuses later ones of the
 * same tag for a while; the debounce delays a call and lets a newer one of the same tag replace
 * it. Tips appear as snack bars in the window of the root navigator, which therefore has to be set
 * first.
 */
#include "common/utils/tools/easy_debounce.h"
#include "common/utils/tools/throttle.h"
#include "common/utils/tools/tips.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/snack_bar.h"
#include "support/async.h"
#include "support/tips.h"

#include <QLabel>
#include <QTest>

namespace {

using platform::Clock;
using testing_support::spinUntil;

TEST(Throttle, RunsTheFirstCallOfATagAndHoldsTheRestUntilItsTimeHasPassed) {
  struct Step {
    qint64 atMs;  // since the first call
    const char* tag;
    bool runs;
  };
  const Step steps[] = {
      {0, "a", true},       {10, "a", false},     {10, "b", true},  // tags are independent
      {59'999, "a", false}, {60'000, "a", false},                   // held through its whole minute
      {60'001, "a", true},  {60'002, "a", false},                   // a new minute from the call that ran
      {120'002, "b", true},                                         // "b" expired long ago
  };
  // With time almost frozen, only the jumps below decide which side of the limit a call falls on.
  Clock::setScale(1e-6);  // virtual time stands still between the jumps
  const qint64 start = Clock::nowMs();
  for (const Step& step : steps) {
    // Each jump is worked out from the start and not from the previous step, so drift cannot add
    // up. The two steps at 10 ms share one moment: the second jump is 0.
    Clock::advance(start + step.atMs - Clock::nowMs());
    ASSERT_EQ(Clock::nowMs(), start + step.atMs);
    bool ran = false;
    // The action runs inside the call or not at all, so the flag can be read straight away. For
    // "a", 60'000 ms after its first run is still held and 60'001 runs, which starts a new hold
    // that stops 60'002.
    Throttle::throttle(QString::fromLatin1(step.tag), 60'000, [&] { ran = true; });
    EXPECT_EQ(ran, step.runs) << step.tag << " at " << step.atMs;
  }
}

// Virtual milliseconds since `start` when `done` became true.
qint64 waitVirtual(const std::function<bool()>& done, qint64 start) {
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. On a timeout the test is marked as failed but goes on.
  EXPECT_TRUE(spinUntil(done));
  return Clock::monotonicMs() - start;
}

TEST(EasyDebounce, OnlyTheLastCallOfABurstRunsOneDurationAfterIt) {
  Clock::setScale(4);
  const qint64 start = Clock::monotonicMs();
  QList<QString> ran;
  EasyDebounce::debounce(QStringLiteral("refreshProfile"), 3000, [&] { ran.append(QStringLiteral("first")); });
  ASSERT_TRUE(spinUntil([&] { return Clock::monotonicMs() - start >= 1000; }));
  // Taken just before the second call, so the lower limit of this time plus 1000 holds however
  // late the event loop gets here.
  const qint64 second = Clock::monotonicMs() - start;
  EasyDebounce::debounce(QStringLiteral("refreshProfile"), 1000, [&] { ran.append(QStringLiteral("second")); });
  const qint64 firedAt = waitVirtual([&] { return !ran.isEmpty(); }, start);
  EXPECT_GE(firedAt, second + 1000);
  // The cancelled first call would have run at 3 s.
  ASSERT_TRUE(spinUntil([&] { return Clock::monotonicMs() - start >= 3500; }));
  EXPECT_EQ(ran, QList<QString>{QStringLiteral("second")});
}

TEST(EasyDebounce, AZeroDurationRunsAtOnceAndCancelsThePendingCall) {
  Clock::setScale(20);
  int pending = 0, now = 0, other = 0;
  EasyDebounce::debounce(QStringLiteral("a"), 500, [&] { ++pending; });
  EasyDebounce::debounce(QStringLiteral("b"), 500, [&] { ++other; });
  EasyDebounce::debounce(QStringLiteral("a"), 0, [&] { ++now; });
  // Read without running the event loop: a zero duration calls back inside debounce itself.
  EXPECT_EQ(now, 1);
  // Waited for as an event: the clock may pass the due time before the timer is served.
  ASSERT_TRUE(spinUntil([&] { return other == 1; })) << "another tag keeps its call";
  // The cancelled call was due no later than the other tag's, so it would have run by now.
  EXPECT_EQ(pending, 0);
}

TEST(EasyDebounce, ACallbackMayScheduleItsOwnTagAgain) {
  Clock::setScale(20);
  int runs = 0;
  // The lambda refers to itself through this variable, which must outlive each pending call. The
  // chain ends at the third run, before the test returns.
  std::function<void()> again = [&] {
    // Runs 1 and 2 each schedule the next. If the new call were dropped together with the one just
    // finishing, the count would stay at 1 and the wait would fail.
    if (++runs < 3) EasyDebounce::debounce(QStringLiteral("again"), 100, again);
  };
  EasyDebounce::debounce(QStringLiteral("again"), 100, again);
  EXPECT_TRUE(spinUntil([&] { return runs == 3; }));
}

TEST(Tips, ToUnitSpellsAPriceInCoins) {
  // A missing price gives an empty text, while a price of 0 gets its own word, so unknown and free
  // stay apart.
  const std::pair<std::optional<qint64>, QString> cases[] = {
      {std::nullopt, QString()},
      {0, QStringLiteral("免费")},
      {35, QStringLiteral("35漫币")},
      {1, QStringLiteral("1漫币")},
  };
  for (const auto& [price, text] : cases) EXPECT_EQ(Tips::toUnit(price), text);
}

class TipsInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(375, 812);
    // The window is the navigator's parent and deletes it.
    navigator = new platform::Navigator(&window);
    navigator->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The root pointer is global, so it is cleared before the window takes the navigator down with
  // it.
  void TearDown() override { platform::Navigator::setRoot(nullptr); }

  QWidget window;
  platform::Navigator* navigator = nullptr;
};

TEST_F(TipsInWindow, ATipIsASnackBarInTheRootNavigatorsWindow) {
  Tips::tip(QStringLiteral("提示"), QStringLiteral("没有窗口"));
  EXPECT_EQ(platform::SnackBar::current(&window), nullptr) << "no root navigator yet: nowhere to show";

  platform::Navigator::setRoot(navigator);
  Tips::tip(QStringLiteral("提示"), QStringLiteral("收藏成功"));
  platform::SnackBar* bar = platform::SnackBar::current(&window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("提示"));
  EXPECT_EQ(bar->messageLabel()->text(), QStringLiteral("收藏成功"));
  EXPECT_EQ(bar->options().position, platform::SnackPosition::top);
  EXPECT_EQ(bar->restingGeometry().left(), 50);
  // QRect::right() is the last pixel inside. With a margin of 50 on both sides of 375 the bar is
  // 275 wide, from 50 to 324.
  EXPECT_EQ(bar->restingGeometry().right(), 375 - 50 - 1);
  EXPECT_EQ(bar->restingGeometry().top(), 100);

  // The next tip answers what the person did next: it takes the place of the one shown.
  Tips::tip(QStringLiteral("提示"), QStringLiteral("下面"), platform::SnackPosition::bottom);
  platform::SnackBar* next = platform::SnackBar::current(&window);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->messageLabel()->text(), QStringLiteral("下面"));
  EXPECT_EQ(next->options().position, platform::SnackPosition::bottom);
}

TEST_F(TipsInWindow, AThrottledTipShowsOncePerTitleAMinute) {
  platform::Navigator::setRoot(navigator);
  const testing_support::TipsSeen seen(&window);
  // The title is the throttle key: three calls with one title show one tip, and another title has
  // a hold of its own.
  for (int i = 0; i < 3; ++i) Tips::throttleTip(QStringLiteral("系统出问题"), QStringLiteral("我们会尽快修复的"));
  Tips::throttleTip(QStringLiteral("您的网络不太好"), QStringLiteral("请检查网络"));
  EXPECT_EQ(seen.titles(), (QStringList{QStringLiteral("系统出问题"), QStringLiteral("您的网络不太好")}));
  // The hold includes its last millisecond, so the jump has to go one beyond it.
  Clock::advance(Tips::kThrottleMs + 1);
  Tips::throttleTip(QStringLiteral("系统出问题"), QStringLiteral("我们会尽快修复的"));
  EXPECT_EQ(seen.titles().size(), 3);
}

}  // namespace
