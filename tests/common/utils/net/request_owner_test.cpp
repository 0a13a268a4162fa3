// A request sent for an owner goes with it: the owner destroyed while its answer
// is held aborts the reply, nothing of the answer is read, no hook is told, and the
// owner's coroutine ends without touching the owner.

#include "data/net/request_owner.h"
#include "common/utils/net/http_interceptors.h"
#include "net_fixture.h"

#include <QPointer>

using namespace net_testing;
using sample::FaultKind;
using sample::FaultMode;

namespace {

// What the hooks of the chain were told.
struct HeardByHooks {
  int responses = 0;
  int errors = 0;
};

class HookListener : public Interceptor {
 public:
  explicit HookListener(HeardByHooks* heard) : heard_(heard) {}
  void onResponse(const HttpRequest&, HttpResponse&) override { ++heard_->responses; }
  void onError(const HttpRequest&, const HttpFailure&) override { ++heard_->errors; }

 private:
  HeardByHooks* heard_;
};

// How the owner's load ended, kept outside the owner.
struct LoadEnding {
  bool ended = false;
  std::optional<TransportFailure> failure;
};

// Stands for a page: an answer it takes lands in its own member, so a resumption
// into it once it is gone is a use after free that the sanitizer reports.
class OwningPage : public QObject {
 public:
  QCoro::Task<> load(HttpClient* client, LoadEnding* ending) {
    QCoro::Task<HttpResponse> call =
        RequestOwner::start(this, [client] { return client->get(QStringLiteral("portal/ping")); });
    try {
      const HttpResponse response = co_await std::move(call);
      status_ = response.status;
    } catch (const HttpFailure& failure) {
      ending->failure = failure.kind();
    }
    ending->ended = true;
  }

 private:
  int status_ = 0;
};

class RequestOwnerTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // Long enough to come in five drips of 16 bytes.
    service.setAnswer("/portal/ping",
                      {200, "application/json; charset=utf-8",
                       sample::SampleService::envelope(200, "success", R"({"pad":"0123456789012345678901"})")});
    HttpClientOptions options;
    options.baseUrl = root("api0");
    // No time-out ends a held answer: only the abort does.
    options.connectTimeout = std::chrono::milliseconds(0);
    options.receiveTimeout = std::chrono::milliseconds(0);
    client = std::make_unique<HttpClient>(std::move(options));
    client->addInterceptor(std::make_unique<ResponseErrorInterceptors>());
    client->addInterceptor(std::make_unique<HookListener>(&heard));
  }
  void TearDown() override {
    client.reset();
    NetTest::TearDown();
  }

  std::unique_ptr<HttpClient> client;
  HeardByHooks heard;
};

TEST_F(RequestOwnerTest, AnOwnerDestroyedWhileItsAnswerIsHeldAbortsItsRequestAndEndsItsLoad) {
  struct Case {
    const char* name;
    FaultMode fault;
  };
  const Case cases[] = {
      {"no answer yet", {FaultKind::Hold}},
      {"the answer coming in drips", {FaultKind::Drip, 30'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearLog();
    service.setFault("api0", "/portal/ping", c.fault);
    heard = {};
    events.clear();
    auto* owner = new OwningPage;
    LoadEnding ending;
    QCoro::Task<> load = owner->load(client.get(), &ending);
    ASSERT_TRUE(testing_support::spinUntil([&] { return service.requestsTo("/portal/ping").size() == 1; }));
    delete owner;
    // The held answer would come in minutes or never: it ends now, by being aborted.
    ASSERT_TRUE(testing_support::spinUntil([&] { return ending.ended; }));
    EXPECT_EQ(ending.failure, TransportFailure::cancel);
    service.clearFaults();
    deliverEvents();
    EXPECT_EQ(heard.responses, 0);
    EXPECT_EQ(heard.errors, 0);
    EXPECT_TRUE(events.empty()) << "no error is shown for a page that is gone";
  }
}

TEST_F(RequestOwnerTest, AnOwnerThatStaysGetsItsAnswer) {
  service.setFault("api0", "/portal/ping", {FaultKind::Hold});
  OwningPage owner;
  LoadEnding ending;
  QCoro::Task<> load = owner.load(client.get(), &ending);
  ASSERT_TRUE(testing_support::spinUntil([&] { return service.requestsTo("/portal/ping").size() == 1; }));
  service.clearFaults();
  ASSERT_TRUE(testing_support::spinUntil([&] { return ending.ended; }));
  EXPECT_EQ(ending.failure, std::nullopt);
  EXPECT_EQ(heard.responses, 1);
}

// A call that waits before it sends keeps its owner across the wait: once that owner
// is gone the request is not sent at all.
TEST_F(RequestOwnerTest, AnOwnerKeptAcrossAWaitThatHasGoneSendsNothing) {
  auto* owner = new QObject;
  const RequestOwner kept = RequestOwner::start(owner, [] { return RequestOwner::current(); });
  EXPECT_EQ(RequestOwner::current().object(), nullptr) << "current only while it runs";
  EXPECT_EQ(kept.object(), owner);
  delete owner;
  HttpClient* sender = client.get();
  QCoro::Task<HttpResponse> call = kept.run([sender] { return sender->get(QStringLiteral("portal/ping")); });
  const Caught<HttpResponse> outcome = testing_support::await(caught(std::move(call)));
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind(), TransportFailure::cancel);
  EXPECT_TRUE(service.requestsTo("/portal/ping").empty());
  EXPECT_EQ(heard.errors, 0);
}

}  // namespace
