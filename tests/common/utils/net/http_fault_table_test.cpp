// Every way a request can go wrong, and what the caller, the error service and
// the failover manager each get to see of it.

#include "common/utils/net/http_interceptors.h"
#include "net_fixture.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <functional>

using namespace net_testing;
using sample::FaultKind;
using sample::FaultMode;

namespace {

// A small envelope, long enough to arrive in five drips of 16 bytes.
const std::string kPingBody = sample::SampleService::envelope(200, "success", R"({"pad":"0123456789012345678901"})");

struct FaultCase {
  const char* name;
  std::function<void(sample::SampleService&)> arrange;
  HttpOptions options;
  // Success: the envelope's code. Failure: the transport kind and the error code.
  std::optional<qint64> answerCode;
  std::optional<TransportFailure> kind;
  int errorCode = 0;
  bool counted = false;  // a failure the failover manager counts
  bool event = false;
  std::optional<int> status = std::nullopt;
};

void onPing(sample::SampleService& s, FaultMode mode) { s.setFault("api0", "/portal/ping", mode); }

HttpOptions receiveWithin(int ms) {
  HttpOptions o;
  o.receiveTimeout = std::chrono::milliseconds(ms);
  return o;
}

std::vector<FaultCase> faultCases() {
  auto fault = [](FaultKind kind, int value = 0) {
    return [kind, value](sample::SampleService& s) { onPing(s, FaultMode{kind, value}); };
  };
  return {
      {"Answered", [](sample::SampleService&) {}, {}, 200, {}, 0, false, false},
      {"Refused",
       [](sample::SampleService& s) { s.setFault("api0", "", {FaultKind::Refuse}); },
       {},
       {},
       TransportFailure::connectionError,
       -6,
       true,
       true},
      {"Blackholed",
       [](sample::SampleService& s) { s.setFault("api0", "", {FaultKind::Blackhole}); },
       {},
       {},
       TransportFailure::connectionTimeout,
       -3,
       true,
       true},
      {"Stalled", fault(FaultKind::Stall), {}, {}, TransportFailure::receiveTimeout, -5, false, true},
      {"SlowWithinReceiveTimeout", fault(FaultKind::Delay, realMs(1500)), {}, 200, {}, 0, false, false},
      {"SlowBeyondReceiveTimeout",
       fault(FaultKind::Delay, realMs(9000)),
       {},
       {},
       TransportFailure::receiveTimeout,
       -5,
       false,
       true},
      // Every byte restarts the receive time-out: 2 s between drips, 8 s in all.
      {"DripWithinReceiveTimeout", fault(FaultKind::Drip, realMs(2000)), {}, 200, {}, 0, false, false},
      // The status came before the body stopped: it travels with the failure.
      {"DripBeyondReceiveTimeout",
       fault(FaultKind::Drip, realMs(8000)),
       {},
       {},
       TransportFailure::receiveTimeout,
       -5,
       false,
       true,
       200},
      {"SlowWithinOwnReceiveTimeout",
       fault(FaultKind::Delay, realMs(6000)),
       receiveWithin(9000),
       200,
       {},
       0,
       false,
       false},
      {"SlowBeyondOwnReceiveTimeout",
       fault(FaultKind::Delay, realMs(2500)),
       receiveWithin(1000),
       {},
       TransportFailure::receiveTimeout,
       -5,
       false,
       true},
      {"Status404", fault(FaultKind::Status, 404), {}, {}, TransportFailure::badResponse, 404, false, true, 404},
      {"Status500", fault(FaultKind::Status, 500), {}, {}, TransportFailure::badResponse, 500, false, true, 500},
      // A status without a kind of its own is unknown (-1), yet still a bad
      // response, which the failover does not count.
      {"Status504", fault(FaultKind::Status, 504), {}, {}, TransportFailure::badResponse, -1, false, true, 504},
      {"Reset", fault(FaultKind::Reset), {}, {}, TransportFailure::connectionError, -6, true, true},
      {"BadJsonBody",
       [](sample::SampleService& s) {
         s.setAnswer("/portal/ping", {200, "application/json; charset=utf-8", R"({"code":200,"data":)"});
       },
       {},
       {},
       TransportFailure::unknown,
       -1,
       true,
       true,
       200},
      {"BusinessFailure",
       [](sample::SampleService& s) {
         s.setAnswer("/portal/ping", {200, "application/json", sample::SampleService::envelope(500, "x", "null")});
       },
       {},
       500,
       {},
       0,
       false,
       true},
  };
}

class FaultTableTest : public NetTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    platform::Clock::setPeerScale(kScale);  // these cases are the time-outs
  }
};

TEST_P(FaultTableTest, FailureKindCodeCountAndEvent) {
  const FaultCase& c = GetParam();
  service.setAnswer("/portal/ping", {200, "application/json; charset=utf-8", kPingBody});
  startManager();
  // One earlier failure: an accepted answer clears it, a counted failure adds one.
  testing_support::await(manager->reportFailure());
  ASSERT_EQ(manager->failureCount(), 1);
  c.arrange(service);

  const RequestOutcome outcome = run(HttpUtil::instance().get(QStringLiteral("portal/ping"), {}, c.options));
  deliverEvents();

  if (c.answerCode) {
    ASSERT_TRUE(outcome.info) << outcome.failure->what();
    EXPECT_EQ(outcome.info->code, c.answerCode);
    EXPECT_EQ(manager->failureCount(), 0);
  } else {
    ASSERT_TRUE(outcome.failure) << "answered " << outcome.info->toString().toStdString();
    EXPECT_EQ(outcome.failure->kind(), *c.kind) << outcome.failure->what();
    EXPECT_EQ(outcome.failure->error().code(), c.errorCode);
    EXPECT_TRUE(outcome.failure->error().isHttpError());
    EXPECT_EQ(outcome.failure->status(), c.status);
    EXPECT_EQ(manager->failureCount(), c.counted ? 2 : 1);
  }
  ASSERT_EQ(events.size(), c.event ? 1u : 0u);
  if (c.event) {
    const ErrorEvent& event = events.front();
    EXPECT_EQ(event.url, root("api0") + QStringLiteral("portal/ping"));
    if (c.kind) {
      EXPECT_EQ(event.errorEntity, outcome.failure->error());
    } else {
      EXPECT_EQ(event.errorEntity, CommonError::systemError());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A request the server may have acted on goes out once: where the connection closed
// before any answer (which the network layer would answer by sending the request again
// on a new one) it fails as that connection's failure.
TEST_F(NetTest, ARequestSentOnceGoesOutOnceWhenItsConnectionClosesBeforeTheAnswer) {
  startManager();
  service.setAnswer("/portal/ping", {200, "application/json; charset=utf-8", kPingBody});
  HttpOptions once;
  once.sendOnce = true;
  const wire::Json body({{"type", "1"}, {"bookId", "7"}});
  const RequestOutcome answered = run(HttpUtil::instance().post(QStringLiteral("portal/ping"), body, once));
  ASSERT_TRUE(answered.info) << answered.failure->what();
  EXPECT_EQ(answered.info->code, 200);
  ASSERT_EQ(service.requestsTo("/portal/ping").size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(service.requestsTo("/portal/ping").back().body),
            nlohmann::json({{"type", "1"}, {"bookId", "7"}}))
      << "the body arrives whole";

  onPing(service, {FaultKind::Reset});
  const RequestOutcome lost = run(HttpUtil::instance().post(QStringLiteral("portal/ping"), body, once));
  ASSERT_TRUE(lost.failure);
  EXPECT_EQ(lost.failure->kind(), TransportFailure::connectionError) << lost.failure->what();
  EXPECT_EQ(lost.failure->error().code(), -6);
  EXPECT_EQ(service.requestsTo("/portal/ping").size(), 2u) << "the lost one was sent once";
}

// The cancellation token of a request, through the same chain as the API client's.
TEST_F(NetTest, ACancelledRequestFailsAsCancelledAndIsNotCounted) {
  startManager();
  service.setFault("api0", "/portal/ping", {FaultKind::Stall});
  HttpClient client;
  client.addInterceptor(std::make_unique<DomainFailoverInterceptor>());
  client.addInterceptor(std::make_unique<ResponseErrorInterceptors>());
  CancelToken token;
  auto task = client.send(client.request("GET", QStringLiteral("portal/ping")), &token);
  QTimer::singleShot(20, &token, &CancelToken::cancel);
  const auto cancelled = testing_support::await(caught(std::move(task)));
  ASSERT_TRUE(cancelled.failure);
  EXPECT_EQ(cancelled.failure->kind(), TransportFailure::cancel);
  EXPECT_EQ(cancelled.failure->error(), HttpError::cancel());
  deliverEvents();
  EXPECT_EQ(manager->failureCount(), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front().errorEntity.code(), -2);

  // A token once cancelled ends the next request before it is sent.
  const auto next =
      testing_support::await(caught(client.send(client.request("GET", QStringLiteral("portal/pageConfig")), &token)));
  ASSERT_TRUE(next.failure);
  EXPECT_EQ(next.failure->kind(), TransportFailure::cancel);
  EXPECT_TRUE(service.requestsTo("/portal/pageConfig").empty());
}

}  // namespace
