// Redirects: each hop is checked before it is taken. A call to an API host is
// sent on to API hosts only, so the token never reaches another origin; no hop
// leaves the web's schemes; a file host's redirects are followed as before. A
// refused hop fails as a bad response, which no failover counts.

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "net_fixture.h"
#include "other_origin.h"

#include <algorithm>
#include <functional>

using namespace net_testing;
using sample::FaultKind;
using testing_support::await;

namespace {

const std::string kApiPingBody = sample::SampleService::envelope(200, "success", R"({"title":"api"})");

struct RedirectCase {
  const char* name;
  // Sets the hop up; answers the URL to ask ("" for "portal/ping" under the current root).
  std::function<std::string(sample::SampleService&, const OtherOrigin&)> arrange;
  bool signedIn = true;
  bool followed = false;
  int reachedOther = 0;  // requests that came to the other origin
};

std::vector<RedirectCase> redirectCases() {
  return {
      {"ApiRootToAnotherOrigin",
       [](sample::SampleService& s, const OtherOrigin& other) {
         s.setFault("api0", "/portal/ping", {FaultKind::Redirect, other.port()});
         return std::string();
       }},
      // Signed out the call is refused all the same: its form and device header are the user's too.
      {"ApiRootToAnotherOriginSignedOut",
       [](sample::SampleService& s, const OtherOrigin& other) {
         s.setFault("api0", "/portal/ping", {FaultKind::Redirect, other.port()});
         return std::string();
       },
       false},
      {"ApiRootToAnotherApiRoot",
       [](sample::SampleService& s, const OtherOrigin&) {
         s.setFault("api0", "/portal/ping", {FaultKind::Redirect, s.port("api1")});
         return std::string();
       },
       true, true},
      {"ApiRootToAnotherScheme",
       [](sample::SampleService& s, const OtherOrigin& other) {
         s.setAnswer("/portal/ping",
                     {302, "text/plain", "", {{"Location", "ftp://127.0.0.1:" + std::to_string(other.port()) + "/x"}}});
         return std::string();
       }},
      {"ApiRootToAFile",
       [](sample::SampleService& s, const OtherOrigin&) {
         s.setAnswer("/portal/ping", {302, "text/plain", "", {{"Location", "file:///etc/passwd"}}});
         return std::string();
       }},
      // A file host carries no token: its hops are followed, to any web origin.
      {"FileHostToAnotherOrigin",
       [](sample::SampleService& s, const OtherOrigin& other) {
         s.setFault("static", "/portal/ping", {FaultKind::Redirect, other.port()});
         return s.root("static") + "portal/ping";
       },
       true, true, 1},
  };
}

class RedirectTest : public NetTest, public ::testing::WithParamInterface<RedirectCase> {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    startManager();
    await(StorageService::init());
    service.setAnswer("/portal/ping", {200, "application/json; charset=utf-8", kApiPingBody});
  }
  void TearDown() override {
    await(UserService::setToken(QString()));
    NetTest::TearDown();
  }

  OtherOrigin other;
};

TEST_P(RedirectTest, TheTokenNeverLeavesTheApiHosts) {
  const RedirectCase& c = GetParam();
  if (c.signedIn) await(UserService::setToken(QStringLiteral("secret-token")));
  const std::string url = c.arrange(service, other);
  // One earlier failure: a refused hop neither clears it nor adds to it.
  await(manager->reportFailure());
  ASSERT_EQ(manager->failureCount(), 1);

  const RequestOutcome outcome = run(HttpUtil::instance().get(url.empty() ? QStringLiteral("portal/ping") : q(url), {},
                                                              std::nullopt, {HttpError::all()}));
  deliverEvents();

  EXPECT_EQ(other.tokens(), 0);
  EXPECT_EQ(other.requests(), c.reachedOther);
  if (c.followed) {
    ASSERT_TRUE(outcome.info) << outcome.failure->what();
    EXPECT_EQ(outcome.info->code, 200);
    EXPECT_TRUE(events.empty());
    if (c.reachedOther == 0) {
      // The hop to another root of the service keeps the credential.
      // The failover's own probes may ask the same path meanwhile: the hop is the
      // request that reached the second root.
      const auto logged = service.requestsTo("/portal/ping");
      const auto hop = std::find_if(logged.rbegin(), logged.rend(), [](const auto& r) { return r.listener == "api1"; });
      ASSERT_NE(hop, logged.rend()) << "the hop reached the second root";
      EXPECT_EQ(hop->header("token"), "secret-token");
    }
    return;
  }
  ASSERT_TRUE(outcome.failure) << "answered " << outcome.info->toString().toStdString();
  EXPECT_EQ(outcome.failure->kind(), TransportFailure::badResponse) << outcome.failure->what();
  EXPECT_EQ(outcome.failure->status(), 302);
  EXPECT_EQ(outcome.failure->error(), HttpError::unknown());
  EXPECT_EQ(manager->failureCount(), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front().errorEntity, HttpError::unknown());
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectTest, ::testing::ValuesIn(redirectCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A root that sends every call elsewhere, as a hostile proxy would: the calls of a
// session fail one by one, nothing reaches the other origin, and the root, which
// answers, is not taken for dead.
TEST_F(NetTest, ARootThatRedirectsEveryCallIsNeitherFollowedNorLeft) {
  startManager();
  await(StorageService::init());
  await(UserService::setToken(QStringLiteral("secret-token")));
  OtherOrigin other;
  service.setFault("api0", "", {FaultKind::Redirect, other.port()});
  HttpUtil& http = HttpUtil::instance();
  const std::vector<RequestOutcome> outcomes{
      run(http.get(QStringLiteral("portal/pageConfig"))), run(http.post(QStringLiteral("portal/getUserInfo"))),
      run(http.get(QStringLiteral("portal/bookDetail"), {{"bookId", "1"}})),
      run(http.post(QStringLiteral("portal/obtainingResources"), wire::Json{{"bookId", "1"}})),
      run(http.post(QStringLiteral("portal/history"), wire::Json::object()))};
  for (const RequestOutcome& outcome : outcomes) {
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind(), TransportFailure::badResponse) << outcome.failure->what();
  }
  EXPECT_EQ(other.requests(), 0);
  EXPECT_EQ(manager->failureCount(), 0);
  EXPECT_FALSE(manager->busy());
  EXPECT_EQ(manager->index(), 0);
  await(UserService::setToken(QString()));
}

}  // namespace
