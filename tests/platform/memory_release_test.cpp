/*
 * Checks that notes of churn are gathered into a single return once things are quiet, and that the
 * object can then be used again.
 */
#include "platform/clock.h"
#include "platform/memory_release.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using platform::Clock;
using platform::FreedMemoryReturn;

namespace {

// Restores real time in the destructor, which also runs when a failed ASSERT leaves the test
// early.
struct ScaledClock {
  ScaledClock() { Clock::setScale(100); }
  ~ScaledClock() { Clock::reset(); }
};

}  // namespace

TEST(FreedMemoryReturn, ABurstOfNotesGivesOneReturnOnceQuietAndALaterNoteAnother) {
  ScaledClock clock;
  FreedMemoryReturn freed;
  QSignalSpy returned(&freed, &FreedMemoryReturn::returned);
  EXPECT_FALSE(freed.isPending());

  for (int i = 0; i < 20; ++i) freed.noteChurn();
  EXPECT_TRUE(freed.isPending());
  ASSERT_TRUE(returned.wait(5000));
  EXPECT_FALSE(freed.isPending());
  // The spy waits in real time, so three virtual quiet periods are converted first; false means no
  // second signal came.
  EXPECT_FALSE(returned.wait(Clock::timerMs(3 * FreedMemoryReturn::kQuietMs))) << "one return for the whole burst";
  EXPECT_EQ(returned.count(), 1);

  freed.noteChurn();
  ASSERT_TRUE(returned.wait(5000));
  EXPECT_EQ(returned.count(), 2);
  EXPECT_FALSE(freed.isPending());
}
