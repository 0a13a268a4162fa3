// Answers beyond the client's size end as they arrive, whether their length is
// announced or only counted: never read whole nor parsed, they fail as a kind of
// their own that no failover counts, while the window keeps answering. Large
// answers within the size still come whole.

#include "net_fixture.h"
#include "support/loop_watch.h"

using namespace net_testing;
using sample::FaultKind;

namespace {

constexpr qint64 kMegabyte = 1 << 20;

struct SizeCase {
  const char* name;
  FaultKind kind;
  int megabytes;
  bool tooLarge;
};

class AnswerSizeTest : public NetTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(AnswerSizeTest, AnAnswerBeyondTheLimitFailsAsItArrivesWhileTheWindowAnswers) {
  const SizeCase& c = GetParam();
  ASSERT_GT(HttpClientOptions::kMaxAnswerBytes, 4 * kMegabyte) << "far above any real answer";
  ASSERT_LT(HttpClientOptions::kMaxAnswerBytes, 100 * kMegabyte);
  startManager();
  service.setFault("api0", "/portal/pageConfig", {c.kind, c.megabytes});

  testing_support::LoopWatch watch;
  const RequestOutcome outcome = run(HttpUtil::instance().get(QStringLiteral("portal/pageConfig")));
  watch.stop();
  deliverEvents();

  EXPECT_LT(watch.longestBusyMs(), 100) << "the event loop was held; longest gap " << watch.longestGapMs() << " ms";
  // At most the limit's worth of the answer is held, and not a copy of it per step.
  EXPECT_LT(watch.heldGrowth(), 3 * HttpClientOptions::kMaxAnswerBytes);
  if (!c.tooLarge) {
    ASSERT_TRUE(outcome.info) << outcome.failure->what();
    EXPECT_EQ(outcome.info->code, 200);
    ASSERT_TRUE(outcome.info->data.is_string());
    EXPECT_GT(qint64(outcome.info->data.get_ref<const std::string&>().size()), (c.megabytes - 1) * kMegabyte);
    return;
  }
  ASSERT_TRUE(outcome.failure) << "answered";
  EXPECT_EQ(outcome.failure->kind(), TransportFailure::tooLarge) << outcome.failure->what();
  EXPECT_EQ(outcome.failure->error(), HttpError::unknown());
  EXPECT_EQ(outcome.failure->status(), 200);
  // The root answers: it is no dead root.
  EXPECT_EQ(manager->failureCount(), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front().errorEntity, HttpError::unknown());
  // Ended early: most of the answer was never sent.
  EXPECT_LT(qint64(service.hugeBytesSent()), c.megabytes * kMegabyte / 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerSizeTest,
                         ::testing::Values(SizeCase{"AnnouncedHundredMegabytes", FaultKind::Huge, 100, true},
                                           SizeCase{"CountedHundredMegabytes", FaultKind::HugeChunked, 100, true},
                                           SizeCase{"CountedWithinTheLimit", FaultKind::HugeChunked, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
