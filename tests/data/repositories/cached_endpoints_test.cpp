// The endpoints answered through the response cache, and those that describe the
// device in a header: what goes on the wire, what a stored row answers in place of
// the network, and how answers without the promised data are handled.

#include "common/services/config_service.h"
#include "common/utils/tools/aes_utils.h"
#include "data/modle/interface_cache.h"
#include "data/repositories/app_repository.h"
#include "data/repositories/classify_repository.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/payment_repository.h"
#include "data/repositories/recharge.h"
#include "data/repositories/user_repository.h"
#include "data/service/api/cache_fixture.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "repository_fixture.h"
#include "support/qt_text.h"

using namespace repo_testing;
using sample::FaultKind;

namespace {

using testing_support::q;

// Clock::advance counts in milliseconds. The class page test steps around this limit, and the test
// of the network-first calls goes twice as far to show that age does not matter there.
constexpr qint64 kHourMs = 3'600'000;

// A device record with every field the configuration service fills, and the
// header text it must become: keys in the record's order, "sign" and "ifa" null.
HeadDeviceInfo describedDevice() {
  // The record has to stay in step with the header text below: a value changed here must be
  // changed there too, because the two are compared as whole strings.
  return {.cookie = q("sample-token-10001-1"),
          .userId = q("10001"),
          .model = q("Windows 11 家庭版"),
          .network = q("wifi"),
          .os = q("3"),
          .channelId = q("web"),
          .platform = q("3"),
          .version = q("1.0.0"),
          .mobileId = q("machine-0001"),
          .brand = q("windows"),
          .deviceNumber = q("dn-7")};
}
const std::string kDescribedDeviceHeader =
    R"({"sign":null,"cookie":"sample-token-10001-1","userId":"10001","model":"Windows 11 家庭版","network":"wifi",)"
    R"("os":"3","channelId":"web","platform":"3","version":"1.0.0","mobileId":"machine-0001","brand":"windows",)"
    R"("ifa":null,"deviceNumber":"dn-7"})";

// Every value a stream delivered, and what it ended with.
struct StreamedOffers {
  // Values and an error can be present together, since a stream may deliver a stored answer before
  // it fails. The two errors are kept apart: transport for HTTP failures, refused for answers of
  // the wrong shape.
  std::vector<QueryVipBuyRespones> values;
  std::optional<HttpFailure> transport;
  std::optional<AnswerError> refused;
};

// Errors are recorded instead of passed on, so the values delivered before a failure survive. The
// target is written through a pointer and must outlive the task. An exception of another type
// still leaves the coroutine.
QCoro::Task<> collectVipOffers(QCoro::AsyncGenerator<QueryVipBuyRespones> stream, StreamedOffers* out) {
  try {
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) out->values.push_back(*it);
  } catch (const HttpFailure& failure) {
    out->transport.emplace(failure);
  } catch (const AnswerError& error) {
    out->refused.emplace(error);
  }
}

// The stream is run to its end before the local result is returned, which keeps the pointer handed
// to the collector valid for the whole task.
StreamedOffers vipOffers() {
  StreamedOffers out;
  await(collectVipOffers(PaymentRepository::queryVipBuy(), &out));
  return out;
}

QStringList offerIds(const QueryVipBuyRespones& offers) {
  QStringList ids;
  // An offer without an id becomes an empty string, so the number and position of the offers are
  // still compared.
  for (const VipBuyOptionVO& option : offers.options) ids << option.id.value_or(QString());
  return ids;
}

// Unlike the book tests, this fixture leaves the database and the switching between online and
// offline to a shared cache environment, and adds the counting of requests and a look into the
// stored rows.
class CachedEndpointsTest : public RepositoryTest {
 protected:
  // The cache opens after the base is ready and closes before the base goes away.
  void SetUp() override {
    RepositoryTest::SetUp();
    cache.open();
  }
  void TearDown() override {
    cache.close();
    RepositoryTest::TearDown();
  }

  void goOffline() { cache.goOffline(); }
  void goOnline() { cache.goOnline(); }
  // The count runs on through a test unless the log is cleared, so the expected numbers below are
  // totals and not differences.
  size_t hits(const std::string& path) const { return service.requestsTo(path).size(); }
  // This is an HTTP status 500, which surfaces as a transport failure. It differs from an answer
  // that arrives properly and carries 500 as its business code.
  void failNetwork(const std::string& path) { service.setFault("api0", path, {FaultKind::Status, 500}); }

  // The example has just its key set, so the parameters do not narrow the search and the rows of a
  // path come back whatever their request was. Keys are paths without the leading slash.
  static std::vector<InterfaceCache> rowsOf(const QString& key) {
    InterfaceCache example;
    example.key = key;
    return await(DatabaseService::selectList(example));
  }

  cache_testing::CacheEnvironment cache;
};

// One row holds a call and what it must put on the wire, so a new endpoint is covered by adding a
// row to the table.
struct Sent {
  const char* name;
  Call call;
  std::string method;
  std::string path;
  std::string query;  // GET
  std::string body;   // POST; "" for none
  // True when the error event of this request must list the transport tips, false when its list
  // must be empty.
  bool transportTips;
  bool describesDevice;
};

// In a GET query an unset field stays as a bare key, so order, isFree and gender appear without
// "=", while bookType=1 has its value. In a POST body the fields are JSON in the order of the
// record.
std::vector<Sent> sentTable() {
  return {
      {"classPage",
       [] { return settle(ClassifyRepository::classPage({.pageSize = 10, .pageNum = 2, .bookType = q("1")})); }, "GET",
       "/portal/classPage", "pageSize=10&pageNum=2&order&isFree&isFinish&areaType&styleNo&bookType=1&gender", "", false,
       false},
      {"allLabel", [] { return settle(ClassifyRepository::allLabel({.pageSize = 100, .pageNum = 1})); }, "GET",
       "/portal/allLabel", "pageSize=100&pageNum=1", "", true, false},
      {"history", [] { return settle(HistoryRepository::history({.pageSize = 20, .pageNum = 3})); }, "POST",
       "/portal/history", "", R"({"pageSize":20,"pageNum":3})", false, false},
      {"queryVipBuy",
       [] {
         // The offers come as a stream, so they are folded into the outcome type of the other
         // calls: one delivered value is enough to count as a value.
         const StreamedOffers streamed = vipOffers();
         return RepoOutcome<bool>{streamed.values.empty() ? std::nullopt : std::optional<bool>(true),
                                  streamed.transport, streamed.refused};
       },
       "POST", "/portal/queryVipBuy", "", "", false, false},
      {"queryTopUpInfo", [] { return settle(Recharge::queryTopUpInfo()); }, "POST", "/portal/queryTopUpInfo", "", "",
       false, true},
      {"mobileLogin",
       [] {
         // The mobile and the password appear in the expected body exactly as they are given here.
         // The call does not encrypt them, so the caller has to do it beforehand.
         return settle(UserRepository::login(
             {.smsCode = q(""), .mobile = q("bW9iaWxl"), .nickname = q("书友"), .pwd = q("cHdk"), .loginType = 0}));
       },
       "POST", "/portal/mobileLogin", "",
       R"({"smsCode":"","mobile":"bW9iaWxl","nickname":"书友","pwd":"cHdk","loginType":0})", true, true},
      {"wxLogin", [] { return settle(UserRepository::wxLogin({.code = q("wx-10001")})); }, "POST", "/portal/wxLogin",
       "", R"({"code":"wx-10001"})", true, true},
      {"checkUpdate", [] { return settle(AppRepository::checkUpdate()); }, "POST", "/portal/checkUpdate", "", "", false,
       true},
  };
}

// Each call answered with a reported business failure, so that its error event
// shows the tip kinds the request carried.
TEST_F(CachedEndpointsTest, EachCallSendsItsRequestTipsAndDeviceHeader) {
  // The token from signing in is passed to each comparison, as the requests must carry this
  // session.
  const std::string token = signIn();
  ConfigService::to().device() = describedDevice();
  for (const Sent& row : sentTable()) {
    SCOPED_TRACE(row.name);
    // The helper makes the call, compares method, path, query, body and token, and hands back the
    // logged request for the header check.
    const sample::LoggedRequest sent = expectSent(row.call, row.method, row.path, row.query, row.body, token);
    if (row.describesDevice) {
      EXPECT_EQ(sent.header("device"), kDescribedDeviceHeader);
    } else {
      // The check runs in both directions: endpoints that do not describe the device must not send
      // the header at all.
      EXPECT_FALSE(sent.hasHeader("device"));
    }
    const std::optional<QList<ErrorEntity>> tips = tipsOfLastEvent();
    ASSERT_TRUE(tips) << "a business 500 is reported";
    // The tips are compared as a whole list, so an additional tip kind fails the test as much as a
    // missing one.
    EXPECT_EQ(*tips, row.transportTips ? answer::transportTips() : QList<ErrorEntity>{});
  }
}

// The header is the record as it is when the call is made, not when the client started.
TEST_F(CachedEndpointsTest, TheDeviceHeaderFollowsTheRecordFromCallToCall) {
  // This is a reference to the live record of the service and not a copy, so assigning through it
  // changes what the next call sends.
  HeadDeviceInfo& device = ConfigService::to().device();
  // An emptied record still yields a full header: its 13 keys are present with null values, and
  // none is dropped.
  device = {};
  run(AppRepository::checkUpdate());
  // The newest entry is taken because the log is not cleared between the two calls of this test.
  const sample::LoggedRequest empty = service.requestsTo("/portal/checkUpdate").back();
  EXPECT_EQ(empty.header("device"),
            R"({"sign":null,"cookie":null,"userId":null,"model":null,"network":null,"os":null,"channelId":null,)"
            R"("platform":null,"version":null,"mobileId":null,"brand":null,"ifa":null,"deviceNumber":null})");

  device = describedDevice();
  const RepoOutcome<CheckUpdateResponse> update = run(AppRepository::checkUpdate());
  EXPECT_EQ(service.requestsTo("/portal/checkUpdate").back().header("device"), kDescribedDeviceHeader);
  ASSERT_TRUE(update.value);
  EXPECT_EQ(update.value->updateVersion, "1.0.1");
  EXPECT_TRUE(update.value->deviceNumber && !update.value->deviceNumber->isEmpty())
      << "the service derives it from the header's mobileId";
}

// A completed call says nothing about a successful sign-in. The caller has to read the result
// field, which is "0" on success and "1" for a wrong password.
TEST_F(CachedEndpointsTest, SignInsAnswerTheirRecordWhateverTheCode) {
  // The credentials are encrypted here, by the caller, because login sends them on unchanged.
  const RepoOutcome<LoginResponse> signedIn =
      run(UserRepository::login({.mobile = AesUtils::encrypt(q(sample::ids::kUserMobile)),
                                 .pwd = AesUtils::encrypt(q(sample::ids::kUserPassword)),
                                 .loginType = 0}));
  ASSERT_TRUE(signedIn.value);
  EXPECT_EQ(signedIn.value->result, "0");
  EXPECT_TRUE(signedIn.value->token && !signedIn.value->token->isEmpty());
  EXPECT_EQ(signedIn.value->qvUser.userId, q(sample::ids::kUserId));

  const RepoOutcome<LoginResponse> wrongPassword =
      run(UserRepository::login({.mobile = AesUtils::encrypt(q(sample::ids::kUserMobile)),
                                 .pwd = AesUtils::encrypt(q("654321")),
                                 .loginType = 0}));
  // A wrong password is neither a transport failure nor a refusal: it comes back as a record with
  // its message for the user.
  ASSERT_TRUE(wrongPassword.value);
  EXPECT_EQ(wrongPassword.value->result, "1");
  EXPECT_EQ(wrongPassword.value->msg, "手机号或密码错误");

  const RepoOutcome<LoginResponse> wx = run(UserRepository::wxLogin({.code = q("wx-10002")}));
  ASSERT_TRUE(wx.value);
  EXPECT_EQ(wx.value->qvUser.userId, q(sample::ids::kPoorUserId));

  // A refusal by code with no data is an empty record, not a failure.
  service.setAnswer("/portal/mobileLogin", sample::canned::code(802));
  const RepoOutcome<LoginResponse> refused = run(UserRepository::login({.loginType = 0}));
  ASSERT_TRUE(refused.value);
  // The empty record has no token, so code that stores a session must check for one instead of
  // relying on having received a value.
  EXPECT_EQ(*refused.value, LoginResponse{});

  service.setFault("api0", "/portal/wxLogin", {FaultKind::Status, 503});
  const RepoOutcome<LoginResponse> failed = run(UserRepository::wxLogin({.code = q("wx-10001")}));
  // A broken connection is the case that does reach the caller as a failure, with the HTTP status
  // kept.
  ASSERT_TRUE(failed.transport);
  EXPECT_EQ(failed.transport->status(), 503);
}

// What each call makes of an answer without data, and of one whose data is no object.
TEST_F(CachedEndpointsTest, AnswersWithoutThePromisedData) {
  signIn();
  // The last field splits the endpoints in two: those that turn missing data into an empty record,
  // and those that refuse it.
  struct Case {
    const char* name;
    Call call;
    std::string path;
    bool objectRequired;
  };
  // checkUpdate and queryVipBuy need an object. The other four give a value even when the answer
  // has no data.
  const std::vector<Case> cases = {
      {"classPage", [] { return settle(ClassifyRepository::classPage({.pageSize = 10, .pageNum = 1})); },
       "/portal/classPage", false},
      {"allLabel", [] { return settle(ClassifyRepository::allLabel({.pageSize = 10, .pageNum = 1})); },
       "/portal/allLabel", false},
      {"history", [] { return settle(HistoryRepository::history({.pageSize = 10, .pageNum = 1})); }, "/portal/history",
       false},
      {"queryTopUpInfo", [] { return settle(Recharge::queryTopUpInfo()); }, "/portal/queryTopUpInfo", false},
      {"checkUpdate", [] { return settle(AppRepository::checkUpdate()); }, "/portal/checkUpdate", true},
      {"queryVipBuy",
       [] {
         const StreamedOffers streamed = vipOffers();
         return RepoOutcome<bool>{streamed.values.empty() ? std::nullopt : std::optional<bool>(true),
                                  streamed.transport, streamed.refused};
       },
       "/portal/queryVipBuy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.setAnswer(c.path, sample::canned::noData());
    const RepoOutcome<bool> outcome = c.call();
    // Missing data is not a transport failure for either group. The two checks after this one are
    // opposites, so a case ends with a value or a refusal and not with both or neither.
    EXPECT_FALSE(outcome.transport);
    EXPECT_EQ(outcome.refused.has_value(), c.objectRequired);
    EXPECT_EQ(outcome.value.has_value(), !c.objectRequired);
    // Stored rows would answer the next case of the same path: start every case afresh.
    await(LocalDatabase::clear());
  }
}

// A class page is read from the cache first: within the hour no request is made, and the network
// is asked once the row is stale and the device is online.
TEST_F(CachedEndpointsTest, AClassPageIsAskedOnceAnHourAndKeptForOfflineUse) {
  // The same request object is used throughout, because the stored row is found by its parameters
  // as well as by its path.
  const ClassPageRequest request{.pageSize = 10, .pageNum = 1, .bookType = q("1")};
  const RepoOutcome<ClassPageResponse> first = run(ClassifyRepository::classPage(request));
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->list.size(), 10);

  const std::vector<InterfaceCache> rows = rowsOf(q("portal/classPage"));
  ASSERT_EQ(rows.size(), 1u);
  // The parameters are stored as the JSON text of the request with unset filters as null, unlike
  // the query on the wire, where they are bare keys. Another page or filter gives another text and
  // thus another row.
  EXPECT_EQ(rows[0].param,
            R"({"pageSize":10,"pageNum":1,"order":null,"isFree":null,"isFinish":null,"areaType":null,"styleNo":null,)"
            R"("bookType":"1","gender":null})");

  // At an age of 3,599,999 ms the row still answers, so the request count stays at 1.
  platform::Clock::advance(kHourMs - 1);
  EXPECT_EQ(run(ClassifyRepository::classPage(request)).value, first.value);
  EXPECT_EQ(hits("/portal/classPage"), 1u);

  // Stale while offline: still the stored page, no request.
  platform::Clock::advance(2);
  goOffline();
  service.setAnswer("/portal/classPage", sample::canned::envelope(200, R"({"title":"新","list":[]})"));
  // The service already has a different page waiting, so the old title can only come from the
  // table.
  EXPECT_EQ(run(ClassifyRepository::classPage(request)).value, first.value);
  EXPECT_EQ(hits("/portal/classPage"), 1u);

  // Stale while online: the fresh page replaces it.
  goOnline();
  const RepoOutcome<ClassPageResponse> fresh = run(ClassifyRepository::classPage(request));
  ASSERT_TRUE(fresh.value);
  EXPECT_EQ(fresh.value->title, q("新"));
  EXPECT_EQ(hits("/portal/classPage"), 2u);

  // Another filter has no row: its failure reaches the caller.
  failNetwork("/portal/classPage");
  // The second page without a book type has its own parameters, and the row of the first page must
  // not be used for it.
  const RepoOutcome<ClassPageResponse> other = run(ClassifyRepository::classPage({.pageSize = 10, .pageNum = 2}));
  ASSERT_TRUE(other.transport);
  EXPECT_EQ(other.transport->status(), 500);
}

// The network-first endpoints: a failure or an offline device answers the stored row.
TEST_F(CachedEndpointsTest, NetworkFirstEndpointsFallBackToTheirStoredAnswer) {
  signIn();
  struct Case {
    const char* name;
    Call call;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"allLabel", [] { return settle(ClassifyRepository::allLabel({.pageSize = 100, .pageNum = 1})); },
       "/portal/allLabel"},
      {"history", [] { return settle(HistoryRepository::history({.pageSize = 20, .pageNum = 1})); }, "/portal/history"},
      {"queryTopUpInfo", [] { return settle(Recharge::queryTopUpInfo()); }, "/portal/queryTopUpInfo"},
  };
  // The steps build on one another: two calls online leave a row, the fault then tests the
  // fallback with a request, and going offline tests it without one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended offline with a fault set, so both are undone before the first call
    // of this one.
    goOnline();
    service.clearFaults();
    EXPECT_TRUE(c.call().value);
    // The repeated call right after the first must reach the service again, which sets these
    // endpoints apart from the class page.
    EXPECT_TRUE(c.call().value);
    EXPECT_EQ(hits(c.path), 2u) << "asked every time while online";

    failNetwork(c.path);
    platform::Clock::advance(2 * kHourMs);
    const RepoOutcome<bool> failing = c.call();
    EXPECT_TRUE(failing.value) << "the stored answer of any age";
    // The failing call was sent before the row was used, hence 3 and not 2.
    EXPECT_EQ(hits(c.path), 3u);

    goOffline();
    EXPECT_TRUE(c.call().value);
    EXPECT_EQ(hits(c.path), 3u) << "offline with a row: no request";
  }
}

// Whole records are compared, which shows that nothing is lost when an answer is stored as text
// and read again.
TEST_F(CachedEndpointsTest, StoredAnswersKeepTheirRecords) {
  signIn();
  const RepoOutcome<AllLableResponse> labels = run(ClassifyRepository::allLabel({.pageSize = 100, .pageNum = 1}));
  const RepoOutcome<ClassPageResponse> history = run(HistoryRepository::history({.pageSize = 20, .pageNum = 1}));
  const RepoOutcome<QueryTopUpInfoResponse> topUp = run(Recharge::queryTopUpInfo());
  ASSERT_TRUE(labels.value && history.value && topUp.value);
  // The checks on content come first, so that the comparison below cannot succeed with two empty
  // records.
  EXPECT_FALSE(labels.value->styles.isEmpty());
  EXPECT_EQ(history.value->title, q("阅读历史"));
  EXPECT_EQ(history.value->list.size(), 3);
  EXPECT_EQ(topUp.value->balance, q("500"));
  EXPECT_EQ(topUp.value->options.size(), 3);

  goOffline();
  // The arguments repeat those of the first calls, since different paging would look for another
  // row.
  EXPECT_EQ(run(ClassifyRepository::allLabel({.pageSize = 100, .pageNum = 1})).value, labels.value);
  EXPECT_EQ(run(HistoryRepository::history({.pageSize = 20, .pageNum = 1})).value, history.value);
  EXPECT_EQ(run(Recharge::queryTopUpInfo()).value, topUp.value);
}

// The top-up row is kept by path alone: the next account on this machine sees it
// when offline, and a new answer replaces it.
TEST_F(CachedEndpointsTest, TheTopUpInfoKeepsOneRowWhateverTheUser) {
  signIn(sample::ids::kUserMobile);
  const RepoOutcome<QueryTopUpInfoResponse> first = run(Recharge::queryTopUpInfo());
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->balance, q("500"));

  // The second account signs in while the network is still there; going offline first would leave
  // it without a session.
  signIn(sample::ids::kPoorMobile);
  goOffline();
  // The second account is shown the balance of the first, 500, until an online call brings its
  // own, which is 0.
  EXPECT_EQ(run(Recharge::queryTopUpInfo()).value, first.value);

  goOnline();
  const RepoOutcome<QueryTopUpInfoResponse> second = run(Recharge::queryTopUpInfo());
  ASSERT_TRUE(second.value);
  EXPECT_EQ(second.value->balance, q("0"));
  const std::vector<InterfaceCache> rows = rowsOf(q("portal/queryTopUpInfo"));
  // The path still has one row after two accounts, so the second answer was written over the first
  // and not added beside it.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].param, QString(""));
}

// The steps share one cached row and one request count, so their order and the clock steps between
// them matter.
TEST_F(CachedEndpointsTest, VipOffersStreamTheStoredThenTheFreshAnswer) {
  const QStringList offered = {q("v30"), q("v90"), q("v365")};

  // Nothing stored: the network's answer alone, then stored.
  const StreamedOffers first = vipOffers();
  ASSERT_EQ(first.values.size(), 1u);
  EXPECT_EQ(offerIds(first.values[0]), offered);
  EXPECT_EQ(rowsOf(q("portal/queryVipBuy")).size(), 1u);

  // Within its 3 s: the stored answer only.
  platform::Clock::advance(2'000);
  const StreamedOffers fresh = vipOffers();
  // The row is 2 s old and its limit is 3 s, so the stream ends after the stored value without a
  // request.
  ASSERT_EQ(fresh.values.size(), 1u);
  EXPECT_EQ(hits("/portal/queryVipBuy"), 1u);

  // Stale: the stored answer, then the network's.
  platform::Clock::advance(2'000);
  // The row is now 4 s old, because reading it at 2 s did not renew it. The new answer has a
  // different id, which tells the two values apart.
  service.setAnswer("/portal/queryVipBuy",
                    sample::canned::envelope(200, R"({"iosAudit":false,"options":[{"id":"v7","amount":70}]})"));
  const StreamedOffers refreshed = vipOffers();
  ASSERT_EQ(refreshed.values.size(), 2u);
  EXPECT_EQ(offerIds(refreshed.values[0]), offered);
  EXPECT_EQ(offerIds(refreshed.values[1]), QStringList{q("v7")});
  // Both values arrived and the stream ended without recording an error.
  EXPECT_FALSE(refreshed.transport || refreshed.refused);

  // A failing refresh gives the stored answer twice and ends quietly.
  platform::Clock::advance(4'000);
  failNetwork("/portal/queryVipBuy");
  const StreamedOffers failing = vipOffers();
  ASSERT_EQ(failing.values.size(), 2u);
  EXPECT_EQ(offerIds(failing.values[0]), QStringList{q("v7")});
  // The second value is the fallback of the failed refresh, so a listener has to expect the same
  // offers twice.
  EXPECT_EQ(failing.values[1], failing.values[0]);
  EXPECT_FALSE(failing.transport || failing.refused);

  // Offline: the stored answer only, however old.
  goOffline();
  const StreamedOffers offline = vipOffers();
  ASSERT_EQ(offline.values.size(), 1u);
  // The three requests are the first fetch, the successful refresh and the failed one. The call
  // within the 3 s and the offline call added none.
  EXPECT_EQ(hits("/portal/queryVipBuy"), 3u);
}

// This is the counterpart of the quiet ending above: without a stored row to fall back on, the
// failure comes through and no value precedes it.
TEST_F(CachedEndpointsTest, VipOffersWithNothingStoredEndWithTheFailure) {
  failNetwork("/portal/queryVipBuy");
  const StreamedOffers failed = vipOffers();
  EXPECT_TRUE(failed.values.empty());
  ASSERT_TRUE(failed.transport);
  EXPECT_EQ(failed.transport->status(), 500);
  // A failed request leaves no row behind, so a later call does not mistake the failure for an
  // answer.
  EXPECT_TRUE(rowsOf(q("portal/queryVipBuy")).empty());
}

}  // namespace
