/*
 * Checks the process-wide virtual clock: how a scale divides waits and multiplies elapsed time,
 * how jumps add up, and how reset() undoes both. Scale and offset belong to Clock itself rather
 * than to an object, so the tests that read exact waits set their scale first.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

using platform::Clock;

TEST(Clock, ScaleShortensTimersAndSpeedsUpVirtualTime) {
  Clock::setScale(100);
  EXPECT_EQ(Clock::timerMs(7000), 70);
  EXPECT_EQ(Clock::timerMs(0), 0);
  EXPECT_EQ(Clock::timerMs(1), 1) << "a positive wait never rounds down to an immediate timer";
  EXPECT_EQ(Clock::timerMs(-5), 0);

  // 20 real ms at scale 100 make 2000 virtual ms; the bound of 1900 leaves room for rounding.
  const qint64 before = Clock::monotonicMs();
  QElapsedTimer real;
  real.start();
  while (real.elapsed() < 20) {
  }
  const qint64 virtualElapsed = Clock::monotonicMs() - before;
  EXPECT_GE(virtualElapsed, 1900);
}

TEST(Clock, GuardsAgainstASilentPeerFollowOnlyTheirOwnScale) {
  Clock::setScale(100);
  EXPECT_EQ(Clock::peerTimerMs(7000), 7000) << "a faster program still gives a busy server its time";
  Clock::setPeerScale(8);
  EXPECT_EQ(Clock::peerTimerMs(7000), 875);
  EXPECT_EQ(Clock::timerMs(7000), 70);
  Clock::reset();
  EXPECT_EQ(Clock::peerTimerMs(7000), 7000);
}

TEST(Clock, AdvanceJumpsWallAndMonotonicTime) {
  const qint64 wall = Clock::nowMs();
  const qint64 mono = Clock::monotonicMs();
  Clock::advance(180'000);
  EXPECT_GE(Clock::nowMs() - wall, 180'000);
  EXPECT_GE(Clock::monotonicMs() - mono, 180'000);
  Clock::advance(-10);  // never backwards
  EXPECT_GE(Clock::monotonicMs() - mono, 180'000);
}

TEST(Clock, ScaleChangeKeepsTimeContinuous) {
  Clock::advance(1000);
  const qint64 before = Clock::monotonicMs();
  Clock::setScale(1000);
  const qint64 after = Clock::monotonicMs();
  EXPECT_GE(after, before);
  // At scale 1000 this allows under one real millisecond between the reads. A new scale applied to
  // time already past would jump much further.
  EXPECT_LT(after - before, 1000);
  Clock::setScale(0);  // refused
  EXPECT_EQ(Clock::scale(), 1000);
}

TEST(Clock, ResetReturnsToRealTime) {
  Clock::setScale(50);
  Clock::advance(10'000);
  Clock::reset();
  EXPECT_EQ(Clock::scale(), 1.0);
  EXPECT_LE(std::llabs(Clock::nowMs() - QDateTime::currentMSecsSinceEpoch()), 50);
}
