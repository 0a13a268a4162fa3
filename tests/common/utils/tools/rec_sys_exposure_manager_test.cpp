/*
 * Drives the exposure tracker behind a signed-in account: a card more than 60% visible starts a
 * dwell timer, a finished dwell queues the card's id, and a flush posts the queued ids as one JSON
 * array. Visibility calls feed the timers, the counted and reported signals tell a test that a
 * dwell or a flush has happened, and the service's recorded requests show what was sent. Sign-in
 * has to come before a card is shown, because without a user no timer starts.
 */
#include "common/utils/tools/rec_sys_exposure_manager.h"

#include "common/services/account_fixture.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using account_testing::AccountTest;
using testing_support::spinUntil;

class ExposureTest : public AccountTest {
 protected:
  // A period that never ends inside a test unless it asks for the tick.
  static std::unique_ptr<RecSysExposureManager> manager(qint64 periodMs = 1'000'000'000) {
    // The first duration is the one-second dwell, the second the flush period. The default period
    // of 1'000'000'000 ms is more than eleven days, so those tests flush by calling _flush
    // themselves.
    return std::make_unique<RecSysExposureManager>(RecSysExposureManager::Durations{1000, periodMs});
  }

  std::vector<nlohmann::json> reports() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : service.requestsTo("/portal/readFeedback")) {
      bodies.push_back(nlohmann::json::parse(request.body));
    }
    return bodies;
  }
};

// The limit is strict: 0.6 starts nothing and also stops a running timer, while 0.61 starts one.
// The state is read right after each call, so timers have to start and stop inside
// onVisibilityChanged itself.
TEST_F(ExposureTest, OnlyCardsMoreThanSixtyPercentVisibleStartTiming) {
  signIn();
  auto m = manager();
  struct Step {
    double fraction;
    bool timing;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // An ordered comparison with NaN is false, so "more than 0.6" fails for it and the card counts
  // as not visible.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"exactly 0.6 starts nothing", {{0.6, false}}},
      {"just above starts a timer", {{0.61, true}}},
      {"a burst keeps one timer", {{0.7, true}, {0.8, true}, {0.9, true}}},
      {"back to exactly 0.6 cancels", {{0.9, true}, {0.6, false}}},
      {"not a number cancels", {{0.9, true}, {nan, false}}},
      {"hidden, then shown again", {{1.0, true}, {0.0, false}, {0.65, true}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new id for each case, b1 to b6, keeps a timer or a count of one case from deciding the
    // next.
    const QString book = QStringLiteral("b%1").arg(++n);
    for (const Step& step : c.steps) {
      m->onVisibilityChanged(QStringLiteral("ch"), book, step.fraction);
      EXPECT_EQ(m->isTiming(book), step.timing) << c.name << " at " << step.fraction;
    }
    // Cases that end while timing, such as the burst, leave a timer behind; cleaning up their
    // channel stops it.
    m->cleanUpPageByPageId(QStringLiteral("ch"));
  }
}

TEST_F(ExposureTest, ACardIsCountedOnceAfterItsDwellAndSentInOrderAtTheTick) {
  signIn();
  auto m = manager();
  QSignalSpy counted(m.get(), &RecSysExposureManager::counted);
  // Scrolled away before the second, then shown again: counted once, after the new dwell.
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("7"), 0.9);
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("7"), 0.1);
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("7"), 0.9);
  ASSERT_TRUE(spinUntil([&] { return counted.size() == 1; }));
  // Each dwell is waited out before the next card is shown, so the queue order is known. The
  // expected 7, 3, 5 is neither ascending nor descending, which tells the order of counting from a
  // sorted list.
  for (const char* id : {"3", "5"}) {
    m->onVisibilityChanged(QStringLiteral("ch"), QString::fromLatin1(id), 1.0);
    ASSERT_TRUE(spinUntil([&] { return m->pendingIds().endsWith(QString::fromLatin1(id)); }));
  }
  EXPECT_EQ(m->pendingIds(), (QStringList{"7", "3", "5"}));
  // Seen again after being counted: nothing new starts.
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("7"), 1.0);
  EXPECT_FALSE(m->isTiming(QStringLiteral("7")));

  QSignalSpy reported(m.get(), &RecSysExposureManager::reported);
  m->_flush();
  ASSERT_TRUE(waitForRequests("/portal/readFeedback"));
  // The ids travel as JSON strings, not numbers, in one request for the whole queue.
  EXPECT_EQ(reports().front(), nlohmann::json::array({"7", "3", "5"}));
  EXPECT_TRUE(m->pendingIds().isEmpty());
  m->_flush();  // nothing queued: nothing sent
  EXPECT_EQ(reported.size(), 1);
  EXPECT_TRUE(m->isReported(QStringLiteral("7")));
  // Three ids give three signals, although card 7 was shown three times: its first dwell was cut
  // short and its last showing came after it had been counted.
  EXPECT_EQ(counted.size(), 3);
}

TEST_F(ExposureTest, ThePeriodicTickSendsQueuedIdsAndStaysQuietWithNone) {
  signIn();
  // A period of 3000 ms leaves time for the 1000 ms dwell, so the tick sends the id without a call
  // to _flush.
  auto m = manager(3000);
  QSignalSpy reported(m.get(), &RecSysExposureManager::reported);
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("42"), 0.75);
  ASSERT_TRUE(spinUntil([&] { return reported.size() == 1; }));
  EXPECT_EQ(reported.front().front().toStringList(), QStringList{"42"});
  ASSERT_TRUE(waitForRequests("/portal/readFeedback"));
  // Further ticks with nothing queued send nothing; the next counted card goes out alone.
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("43"), 0.75);
  ASSERT_TRUE(spinUntil([&] { return reported.size() == 2; }));
  EXPECT_EQ(reported.back().front().toStringList(), QStringList{"43"});
  ASSERT_TRUE(waitForRequests("/portal/readFeedback", 2));
  EXPECT_EQ(service.requestsTo("/portal/readFeedback").size(), 2u);
}

TEST_F(ExposureTest, TheChannelThatStartedATimerOwnsIt) {
  signIn();
  auto m = manager();
  m->onVisibilityChanged(QStringLiteral("first"), QStringLiteral("9"), 0.9);
  m->onVisibilityChanged(QStringLiteral("second"), QStringLiteral("9"), 0.9);
  // The second channel shows the same card while it is timing, but the timer keeps its first
  // owner. Cleaning up "second" therefore leaves it running, and only cleaning up "first" stops
  // it.
  EXPECT_EQ(m->timerChannel(QStringLiteral("9")), QStringLiteral("first"));
  m->cleanUpPageByPageId(QStringLiteral("second"));
  EXPECT_TRUE(m->isTiming(QStringLiteral("9")));
  m->cleanUpPageByPageId(QStringLiteral("first"));
  EXPECT_FALSE(m->isTiming(QStringLiteral("9")));
}

TEST_F(ExposureTest, NobodySignedInCountsNothingAndSignOutDropsWhatWasPending) {
  auto m = manager();
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("1"), 1.0);
  EXPECT_FALSE(m->isTiming(QStringLiteral("1")));

  signIn();
  QSignalSpy counted(m.get(), &RecSysExposureManager::counted);
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("1"), 1.0);
  ASSERT_TRUE(spinUntil([&] { return counted.size() == 1; }));
  // Card 1 is already queued and card 2 is still in its dwell, so the sign-out below has to clear
  // both stages.
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("2"), 1.0);
  ASSERT_TRUE(m->isTiming(QStringLiteral("2")));

  testing_support::await(UserService::to().onLogout());
  EXPECT_FALSE(m->isTiming(QStringLiteral("2")));
  EXPECT_TRUE(m->pendingIds().isEmpty());
  m->_flush();
  // A request goes out asynchronously, so its absence is checked only after things have settled.
  settleRequests();
  EXPECT_TRUE(service.requestsTo("/portal/readFeedback").empty());

  // The next user's reader sees the dropped card afresh.
  signIn();
  // Card 1 was counted before the sign-out, yet it starts timing again: the marks for counted
  // cards go with the session as well.
  m->onVisibilityChanged(QStringLiteral("ch"), QStringLiteral("1"), 1.0);
  EXPECT_TRUE(m->isTiming(QStringLiteral("1")));
}

}  // namespace
