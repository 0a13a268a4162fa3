/*
 * Checks, status by status, which downloads count as failed and which may be chosen again; the two
 * sets overlap only in failed, since a network error is a failure that may not be chosen again.
 */
#include <gtest/gtest.h>

#include "data/modle/download_status.h"

TEST(DownloadStatus, FailedRunsMayBeRetriedAndCancelledOrFailedOnesChosenAgain) {
  struct Case {
    std::optional<DownloadStatus> status;
    bool failed;
    bool chosenAgain;
  };
  const Case cases[] = {
      {DownloadStatus::awaitingPayment, false, false},
      {DownloadStatus::cancelled, false, true},
      {DownloadStatus::waiting, false, false},
      {DownloadStatus::running, false, false},
      {DownloadStatus::networkError, true, false},
      {DownloadStatus::done, false, false},
      {DownloadStatus::failed, true, true},
      {std::nullopt, false, false},  // a row without a status waits
  };
  for (const Case& c : cases) {
    // 99 marks a missing status in the failure message and is not passed to the functions under
    // test.
    const qint64 number = c.status ? wireValue(*c.status) : 99;
    EXPECT_EQ(hasFailed(c.status), c.failed) << number;
    EXPECT_EQ(mayBeChosenAgain(c.status), c.chosenAgain) << number;
  }
}
