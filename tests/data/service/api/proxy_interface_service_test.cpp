// The response cache's three policies against the sample service and a real
// database file: when the network is asked (the service's request log), what
// is answered, and what the interface_cache row holds afterwards.

#include "data/service/api/proxy_interface_service.h"

#include "cache_fixture.h"
#include "canned.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/net_fixture.h"
#include "common/utils/net/other_origin.h"
#include "data/entities/wire/json_reader.h"
#include "data/modle/interface_cache.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/services.h"
#include "support/fake_connectivity.h"

using namespace net_testing;
using sample::FaultKind;
using testing_support::await;

namespace {

// The lifetime expected of a row stored by the online policy, and the one tryOffline passes unless
// a case gives its own.
constexpr qint64 kOneHourMs = 3'600'000;
// Without a leading slash, as callers pass it and as the row's key stores it. The request log, the
// faults and the canned answers use the form with the slash below.
const QString kClassPage = QStringLiteral("portal/classPage");
const std::string kClassPagePath = "/portal/classPage";

// Every value a stream delivered, and the failure it ended with.
struct StreamedAnswers {
  // Both members can be filled: values delivered before a failure are kept beside it.
  std::vector<ResponseInfo> values;
  std::optional<HttpFailure> failure;
};

// Reads to the end, or leaves after `atMost` values (0: never).
QCoro::Task<StreamedAnswers> collectAnswers(QCoro::AsyncGenerator<ResponseInfo> stream, size_t atMost) {
  StreamedAnswers out;
  try {
    auto it = co_await stream.begin();
    for (; it != stream.end(); co_await ++it) {
      out.values.push_back(*it);
      // The size is compared after the push, so it is at least 1 and an `atMost` of 0 matches
      // nothing. Leaving here means the generator is not resumed after its last value, so whatever
      // it does after that yield does not happen.
      if (out.values.size() == atMost) break;  // the listener goes away
    }
  } catch (const HttpFailure& failure) {
    out.failure = failure;
  }
  co_return out;
}

StreamedAnswers stream(QString path, std::optional<wire::Json> parameters, size_t atMost = 0) {
  return await(
      collectAnswers(ProxyInterfaceService::streamOffline(std::move(path), std::move(parameters), QString()), atMost));
}

// An answer that tells its version apart.
sample::CannedAnswer page(const std::string& title, int code = 200) {
  // The title is pasted into the JSON text as it is, so it must hold nothing that needs escaping,
  // such as a quote.
  return sample::canned::envelope(code, R"({"title":")" + title + R"(","list":[],"total":"0"})");
}

// Data that is not an object, or has no title, gives an empty string, so a comparison with "v1"
// fails instead of the lookup.
QString titleOf(const ResponseInfo& info) {
  return info.data.is_object() ? QString::fromStdString(info.data.value("title", std::string())) : QString();
}

class CacheTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    startManager();
    // The preferences store has to be open before the cache environment, which creates the
    // configuration service.
    await(StorageService::init());
    cache.open();
  }
  void TearDown() override {
    // The reverse of SetUp: the services and the database go first, and the preferences store they
    // were opened after is deleted next.
    cache.close();
    delete &StorageService::to();
    NetTest::TearDown();
  }

  void goOffline() { cache.goOffline(); }
  void goOnline() { cache.goOnline(); }
  // Counts the requests that reached the service since the log was last cleared, including those
  // answered with a fault.
  size_t hits(const std::string& path = kClassPagePath) const { return service.requestsTo(path).size(); }
  // The service still receives and logs the request but answers 500, so a case can tell a failed
  // attempt from one that was not made.
  void failNetwork(const std::string& path = kClassPagePath) {
    service.setFault("api0", path, {FaultKind::Status, 500});
  }
  void healNetwork() { service.clearFaults(); }

  static std::vector<InterfaceCache> rows() { return await(DatabaseService::selectList(InterfaceCache{})); }
  // A wrong row count is reported without ending the test, and an empty table gives a blank entity
  // because front() needs at least one element.
  static InterfaceCache onlyRow() {
    const std::vector<InterfaceCache> all = rows();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? InterfaceCache{} : all.front();
  }

  // For calls that are expected to answer; tryOnline catches the failure for cases that look at
  // it.
  static ResponseInfo online(const QString& path, std::optional<wire::Json> parameters = std::nullopt,
                             const QString& method = {}) {
    return await(ProxyInterfaceService::online(path, std::move(parameters), method));
  }
  static RequestOutcome tryOnline(const QString& path, std::optional<wire::Json> parameters = std::nullopt) {
    return run(ProxyInterfaceService::online(path, std::move(parameters)));
  }
  static RequestOutcome tryOffline(const wire::Json& parameters, qint64 lifetimeMs = kOneHourMs) {
    return run(ProxyInterfaceService::offline(kClassPage, parameters, QStringLiteral("GET"), lifetimeMs));
  }

  // Built with the fixture, so the fake machine is in place before SetUp opens the configuration
  // service that listens to it.
  cache_testing::CacheEnvironment cache;
  // The key order matters: the row's parameter text and the query string are both written in it.
  const wire::Json request{{"pageNum", 1}, {"pageSize", 20}, {"bookType", "1"}};
};

TEST_F(CacheTest, OnlineAsksTheNetworkEveryTimeAndKeepsTheRowsCreationTime) {
  service.setAnswer(kClassPagePath, page("v1"));
  // Taken before the call, as the lower bound for a creation time that is set somewhere during it.
  const qint64 first = platform::Clock::nowMs();
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");

  InterfaceCache row = onlyRow();
  EXPECT_EQ(row.key, kClassPage);
  EXPECT_EQ(row.param, R"({"pageNum":1,"pageSize":20,"bookType":"1"})");  // compact, in the request's key order
  EXPECT_EQ(wire::parse(row.body->toStdString()).value(),
            wire::Json::parse(R"({"data":{"title":"v1","list":[],"total":"0"},"code":200,"message":"success"})"));
  EXPECT_GE(*row.createTime, first);
  // Creation and expiry start from the same instant when a row is first written, so the difference
  // is exactly an hour.
  EXPECT_EQ(*row.expirTime, *row.createTime + kOneHourMs);

  // Time has to pass between the two calls, or a renewed expiry could not be told from the old
  // one.
  platform::Clock::advance(10'000);
  service.setAnswer(kClassPagePath, page("v2"));
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v2");
  EXPECT_EQ(hits(), 2u);
  const InterfaceCache updated = onlyRow();
  // The same id shows that the row was updated in place: body and expiry change, while the
  // creation time stays that of the first answer.
  EXPECT_EQ(updated.id, row.id);
  EXPECT_EQ(updated.createTime, row.createTime);
  EXPECT_GE(*updated.expirTime, *row.expirTime + 10'000);
  EXPECT_NE(updated.body, row.body);
}

TEST_F(CacheTest, OnlineFallsBackToTheRowWhenOfflineOrFailingAndRethrowsWithoutOne) {
  // Offline without a row, the request goes out anyway.
  goOffline();
  service.setAnswer(kClassPagePath, page("v1"));
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");
  EXPECT_EQ(hits(), 1u);

  // Offline with a row: the row, no request.
  service.setAnswer(kClassPagePath, page("v2"));
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");
  EXPECT_EQ(hits(), 1u);

  // Online and failing: the row of any age.
  goOnline();
  failNetwork();
  // Two hours is past the row's one-hour lifetime. Expiry does not matter to the online policy
  // when it falls back.
  platform::Clock::advance(2 * kOneHourMs);
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");
  EXPECT_EQ(hits(), 2u);

  // Other parameters have no row: the failure reaches the caller as the client threw it.
  const RequestOutcome outcome = tryOnline(kClassPage, wire::Json{{"pageNum", 2}, {"pageSize", 20}, {"bookType", "1"}});
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind(), TransportFailure::badResponse);
  EXPECT_EQ(outcome.failure->status(), 500);
  EXPECT_EQ(rows().size(), 1u);
}

// A root that sends a read elsewhere answers nothing: the other origin's answer is
// neither returned nor stored, the row (when there is one) stands in as for any
// failure, and the root, which answered, is not counted against.
TEST_F(CacheTest, ARedirectedReadIsAFailureThatStoresNothing) {
  net_testing::OtherOrigin other;
  // Set while there is no row yet, so nothing can stand in and the failure itself is seen. The
  // same fault is set again below once a row exists.
  service.setFault("api0", kClassPagePath, {FaultKind::Redirect, other.port()});
  const RequestOutcome outcome = tryOnline(kClassPage, request);
  ASSERT_TRUE(outcome.failure) << "answered " << titleOf(*outcome.info).toStdString();
  EXPECT_EQ(outcome.failure->kind(), TransportFailure::badResponse);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(manager->failureCount(), 0);

  healNetwork();
  service.setAnswer(kClassPagePath, page("v1"));
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");
  service.setFault("api0", kClassPagePath, {FaultKind::Redirect, other.port()});
  EXPECT_EQ(titleOf(online(kClassPage, request)), "v1");
  EXPECT_TRUE(onlyRow().body.value_or(QString()).contains(QStringLiteral(R"("title":"v1")"))) << "the row was kept";
  // No request reached the other origin, so the client does not follow the redirect at all.
  EXPECT_EQ(other.requests(), 0);
}

TEST_F(CacheTest, AnyEnvelopeIsStoredAndBecomesTheOfflineAnswer) {
  const QString path = QStringLiteral("portal/pageConfig");
  EXPECT_EQ(online(path, wire::Json{{"mobileId", ""}, {"channelId", "web"}, {"version", "1.0.0"}}).code, 200);
  // The code in the envelope does not decide about storing: this 401 replaces the row the 200
  // above left for the same parameters.
  service.setAnswer("/portal/pageConfig", sample::canned::code(401));
  const wire::Json parameters{{"mobileId", ""}, {"channelId", "web"}, {"version", "1.0.0"}};
  EXPECT_EQ(online(path, parameters).code, 401);

  goOffline();
  const ResponseInfo offlineStart = online(path, parameters);
  EXPECT_EQ(offlineStart.code, 401);
  EXPECT_EQ(offlineStart.message, "未登录");
  // Two requests for three calls: the offline one was answered from the row.
  EXPECT_EQ(hits("/portal/pageConfig"), 2u);
}

TEST_F(CacheTest, MethodsParametersTipsAndHeadersReachTheNetwork) {
  struct Case {
    QString method;
    std::string expectedMethod;
  };
  service.setAnswer(kClassPagePath, page("v1"));
  for (const Case& c : {Case{QStringLiteral("post"), "POST"}, Case{QStringLiteral("POST"), "POST"},
                        Case{QStringLiteral("get"), "GET"}, Case{QString(), "GET"}}) {
    // Cleared on each round, so the single logged request is the one this method spelling caused.
    service.clearLog();
    online(kClassPage, request, c.method);
    const auto logged = service.requestsTo(kClassPagePath);
    ASSERT_EQ(logged.size(), 1u) << c.method.toStdString();
    EXPECT_EQ(logged[0].method, c.expectedMethod);
    if (c.expectedMethod == "POST") {
      EXPECT_EQ(logged[0].body, R"({"pageNum":1,"pageSize":20,"bookType":"1"})");
      EXPECT_EQ(logged[0].query, "");
    } else {
      EXPECT_EQ(logged[0].query, "pageNum=1&pageSize=20&bookType=1");
      EXPECT_EQ(logged[0].body, "");
    }
  }
  // Four calls with two methods share the row, so the method is not part of what identifies it.
  EXPECT_EQ(rows().size(), 1u) << "one row for one path and parameter text";

  // The caller's tip list goes with the request's error event; its options with the request.
  HttpOptions options;
  options.headers.insert(QStringLiteral("device"), QStringLiteral(R"({"mobileId":"m1"})"));
  // This path has no row, so nothing can stand in for the answer and the call fails.
  failNetwork("/portal/allLabel");
  const QList<ErrorEntity> tips{HttpError::all()};
  const RequestOutcome failed = run(ProxyInterfaceService::online(
      QStringLiteral("portal/allLabel"), wire::Json{{"pageSize", 10}, {"pageNum", 1}}, QString(), tips, options));
  // Error events have to be delivered before `events` is read.
  deliverEvents();
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(service.requestsTo("/portal/allLabel").at(0).header("device"), R"({"mobileId":"m1"})");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].extra.tipUseErrors, tips);
}

TEST_F(CacheTest, ARequestWithoutParametersHasOneRowWhoeverAsks) {
  const QString path = QStringLiteral("portal/queryVipBuy");
  service.setAnswer("/portal/queryVipBuy", sample::canned::envelope(200, R"({"offers":1})"));
  online(path, std::nullopt, QStringLiteral("post"));
  // Another token between two equal calls: the second answer overwrites the first, so the row
  // belongs to the path and not to the user.
  await(UserService::setToken(QStringLiteral("another-user")));
  service.setAnswer("/portal/queryVipBuy", sample::canned::envelope(200, R"({"offers":2})"));
  online(path, std::nullopt, QStringLiteral("post"));

  const InterfaceCache row = onlyRow();
  // Missing parameters are stored as empty text, not as "null" or "{}".
  EXPECT_EQ(row.param, QString());
  EXPECT_TRUE(service.requestsTo("/portal/queryVipBuy").at(0).body.empty()) << "no body without parameters";

  goOffline();
  EXPECT_EQ(online(path, std::nullopt, QStringLiteral("post")).data, wire::Json({{"offers", 2}}));
}

TEST_F(CacheTest, OfflineAnswersAFreshRowWithoutTheNetworkUntilItsLifetimeEnds) {
  service.setAnswer(kClassPagePath, page("v1"));
  const qint64 stored = platform::Clock::nowMs();
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  const InterfaceCache row = onlyRow();
  EXPECT_GE(*row.expirTime, stored + kOneHourMs);

  service.setAnswer(kClassPagePath, page("v2"));
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  EXPECT_EQ(hits(), 1u);

  // At its expiry time the row still counts as fresh; one millisecond later it is stale.
  platform::Clock::advance(*row.expirTime - platform::Clock::nowMs());
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  EXPECT_EQ(hits(), 1u);
  platform::Clock::advance(1);
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v2");
  EXPECT_EQ(hits(), 2u);
  EXPECT_EQ(onlyRow().createTime, row.createTime);

  // The lifetime is the caller's: a home subject's row lives ten minutes.
  const wire::Json subject{{"pageNum", 1}, {"pageSize", 20}};
  const qint64 now = platform::Clock::nowMs();
  ASSERT_TRUE(run(ProxyInterfaceService::offline(QStringLiteral("portal/subjectPage"), subject, QStringLiteral("post"),
                                                 ProxyInterfaceService::kHomeSubjectLifetimeMs))
                  .info);
  const auto subjectRow =
      await(DatabaseService::selectOne(InterfaceCache{.key = QStringLiteral("portal/subjectPage")}));
  ASSERT_TRUE(subjectRow);
  // Ten minutes is 600,000 ms. The upper bound shows that the passed lifetime was used and not the
  // hour of the online policy.
  EXPECT_GE(*subjectRow->expirTime, now + 600'000);
  EXPECT_LT(*subjectRow->expirTime, now + kOneHourMs);
}

TEST_F(CacheTest, OfflineFallsBackToAStaleRowAndFailsOnlyWithoutOne) {
  service.setAnswer(kClassPagePath, page("v1"));
  ASSERT_TRUE(tryOffline(request).info);
  // Past the hour that tryOffline gave the row, so from here on the policy would rather ask the
  // network.
  platform::Clock::advance(2 * kOneHourMs);
  service.setAnswer(kClassPagePath, page("v2"));

  // A stale row while offline: no request.
  goOffline();
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  EXPECT_EQ(hits(), 1u);

  // A stale row and a failing refresh: the row, unchanged.
  goOnline();
  failNetwork();
  // Read before the failing refresh, to show that a stale row served as a fallback does not get a
  // new lifetime.
  const InterfaceCache before = onlyRow();
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  EXPECT_EQ(hits(), 2u);
  EXPECT_EQ(onlyRow().expirTime, before.expirTime);

  // No row: the failure goes to the caller, without tips.
  const RequestOutcome failed = tryOffline(wire::Json{{"pageNum", 9}});
  deliverEvents();
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(failed.failure->status(), 500);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().extra.tipUseErrors.isEmpty());

  // The refresh works again: the row is replaced.
  healNetwork();
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v2");
}

TEST_F(CacheTest, StreamDeliversTheRowAndThenAFreshAnswerWhenStaleOrMissing) {
  // No row: the fresh answer only, kept for 3 s from the stream's start.
  service.setAnswer(kClassPagePath, page("v1"));
  const qint64 start = platform::Clock::nowMs();
  StreamedAnswers first = stream(kClassPage, request);
  ASSERT_EQ(first.values.size(), 1u);
  EXPECT_EQ(titleOf(first.values[0]), "v1");
  const InterfaceCache row = onlyRow();
  EXPECT_GE(*row.expirTime, start + 3'000);
  // The bound of a minute rules out the one-hour lifetime without depending on how long the call
  // itself took.
  EXPECT_LT(*row.expirTime, start + 60'000);

  // Fresh: the row only, no request.
  service.setAnswer(kClassPagePath, page("v2"));
  StreamedAnswers fresh = stream(kClassPage, request);
  ASSERT_EQ(fresh.values.size(), 1u);
  EXPECT_EQ(titleOf(fresh.values[0]), "v1");
  EXPECT_EQ(hits(), 1u);

  // Stale and offline: the row only.
  platform::Clock::advance(3'000);
  goOffline();
  StreamedAnswers offline = stream(kClassPage, request);
  ASSERT_EQ(offline.values.size(), 1u);
  EXPECT_EQ(hits(), 1u);

  // Stale (now at its expiry) and online: the row, then the fresh answer, which replaces it.
  goOnline();
  StreamedAnswers both = stream(kClassPage, request);
  ASSERT_EQ(both.values.size(), 2u);
  EXPECT_EQ(titleOf(both.values[0]), "v1");
  EXPECT_EQ(titleOf(both.values[1]), "v2");
  EXPECT_FALSE(both.failure);
  EXPECT_EQ(hits(), 2u);
  const InterfaceCache replaced = onlyRow();
  // The stored body is the whole envelope, so it is parsed back into a ResponseInfo before its
  // title is read.
  EXPECT_EQ(titleOf(ResponseInfo::fromJson(wire::parse(replaced.body->toStdString()).value()).value()), "v2");
  EXPECT_EQ(replaced.createTime, row.createTime);
}

TEST_F(CacheTest, StreamFailuresEndWithTheRowTwiceOrWithTheFailure) {
  failNetwork();
  StreamedAnswers none = stream(kClassPage, request);
  EXPECT_TRUE(none.values.empty());
  ASSERT_TRUE(none.failure);
  EXPECT_EQ(none.failure->status(), 500);
  EXPECT_TRUE(rows().empty());
  // A root that answers with status 500 has still answered, so it is not counted as failing.
  EXPECT_EQ(manager->failureCount(), 0);

  healNetwork();
  service.setAnswer(kClassPagePath, page("v1"));
  ASSERT_EQ(stream(kClassPage, request).values.size(), 1u);
  // Five seconds is more than the three a streamed row lives, so the next stream tries the
  // network.
  platform::Clock::advance(5'000);
  failNetwork();
  const InterfaceCache before = onlyRow();
  StreamedAnswers twice = stream(kClassPage, request);
  ASSERT_EQ(twice.values.size(), 2u);
  // The first value is the stale row. When the refresh fails, the same row is delivered again in
  // place of the fresh answer, and the stream ends without an error.
  EXPECT_EQ(twice.values[0], twice.values[1]);
  EXPECT_EQ(titleOf(twice.values[1]), "v1");
  EXPECT_FALSE(twice.failure);
  const InterfaceCache after = onlyRow();
  EXPECT_EQ(after.expirTime, before.expirTime) << "nothing is stored";
  EXPECT_EQ(after.body, before.body);
}

TEST_F(CacheTest, StreamStoresTheFreshAnswerOnlyForAListenerThatStayed) {
  service.setAnswer(kClassPagePath, page("v1"));
  // The listener leaves at the first value, which is the fresh answer as there is no row. The
  // request was made, but the answer is stored only when the listener comes back for more, so the
  // table stays empty.
  StreamedAnswers left = stream(kClassPage, request, 1);
  ASSERT_EQ(left.values.size(), 1u);
  EXPECT_EQ(hits(), 1u);
  EXPECT_TRUE(rows().empty());
}

TEST_F(CacheTest, AnOnlineDetailServesALaterStreamOfTheSameBookWithinTheHour) {
  const QString path = QStringLiteral("portal/bookDetail");
  const wire::Json book{{"bookId", "1001"}};
  const ResponseInfo detail = online(path, book);
  ASSERT_EQ(detail.code, 200);
  // One millisecond short of the hour. The stream goes by the expiry written in the row, not by
  // its own three seconds, so a row stored by the online policy is still fresh to it.
  platform::Clock::advance(kOneHourMs - 1);

  StreamedAnswers later = stream(path, book);
  ASSERT_EQ(later.values.size(), 1u);
  EXPECT_EQ(later.values[0], detail);
  EXPECT_EQ(hits("/portal/bookDetail"), 1u);
}

TEST_F(CacheTest, AnUnreadableRowCountsAsNoneAndIsReplaced) {
  // The key and the parameter text are the ones the service looks up for `request`, and the expiry
  // lies an hour ahead, so only the broken body can send the call to the network. The creation
  // time of 1 marks the row: finding it again below shows that the row was repaired in place.
  await(DatabaseService::insert(InterfaceCache{.key = kClassPage,
                                               .param = QString::fromStdString(request.dump()),
                                               .body = QStringLiteral("{not json"),
                                               .expirTime = platform::Clock::nowMs() + kOneHourMs,
                                               .createTime = 1}));
  service.setAnswer(kClassPagePath, page("v1"));
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  EXPECT_EQ(hits(), 1u);
  const InterfaceCache row = onlyRow();
  EXPECT_EQ(row.createTime, 1);
  EXPECT_EQ(titleOf(*tryOffline(request).info), "v1");
  // The second call is answered by the repaired row, so the count of requests stays at 1.
  EXPECT_EQ(hits(), 1u);
}

}  // namespace
