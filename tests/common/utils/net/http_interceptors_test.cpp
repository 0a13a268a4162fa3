// The rules of the API client's chain: where the token goes, which answers are
// logged as slow, which business codes become events, how bodies become the
// envelope, and how query strings and bodies are written.

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/smart_user_agent_client.h"
#include "common/values/domain_config.h"
#include "net_fixture.h"
#include "platform/logger.h"

#include <QNetworkProxy>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

using namespace net_testing;
using testing_support::await;

namespace {

// Sends calls through the HttpUtil singleton to a sample service on loopback and checks both ends:
// the requests the service logged, and the envelope, failure or error events that came back. Each
// test starts with a failover manager over the service's roots, so relative paths resolve against
// the current API root. Calls go through run(), which hands back either an envelope or a failure.
// Error events arrive later, so a test calls deliverEvents() before it looks at them. The service
// log builds up during a test, so clearLog() comes before a path is asked again and then read with
// only(). Business codes and body formats are tables, with one test for each row.
const std::string kJson = "application/json; charset=utf-8";

class InterceptorTest : public NetTest {
 protected:
  // The base step comes first because it starts the service, and startManager() builds its options
  // from that service's roots.
  void SetUp() override {
    NetTest::SetUp();
    startManager();
  }

  // The one request the service logged for `path`.
  sample::LoggedRequest only(const std::string& path) {
    const auto logged = service.requestsTo(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. The test therefore runs on: with no request logged the caller
    // gets a default one instead of front() of an empty list, and with several it gets the first.
    EXPECT_EQ(logged.size(), 1u) << path;
    return logged.empty() ? sample::LoggedRequest{} : logged.front();
  }
};

TEST_F(InterceptorTest, TokenGoesOnlyToApiHostsAndOnlyWhileSignedIn) {
  await(StorageService::init());
  HttpUtil& http = HttpUtil::instance();
  ASSERT_TRUE(run(http.get(QStringLiteral("portal/pageConfig"))).info);
  EXPECT_FALSE(only("/portal/pageConfig").hasHeader("token"));

  await(UserService::setToken(QStringLiteral("secret-token")));
  // Without this the signed-out request above would still be in the log, and only() would count
  // two for the path.
  service.clearLog();
  ASSERT_TRUE(run(http.get(QStringLiteral("portal/pageConfig"))).info);
  EXPECT_EQ(only("/portal/pageConfig").header("token"), "secret-token");

  // Another API root of the list is a host of the service too.
  service.clearLog();
  ASSERT_TRUE(run(http.get(root("api2") + QStringLiteral("portal/pageConfig"))).info);
  EXPECT_EQ(only("/portal/pageConfig").header("token"), "secret-token");

  // A file host or any other absolute URL never sees the credential.
  ASSERT_TRUE(run(http.get(root("static") + QStringLiteral("download/user.html"))).info);
  // The token is still set here, so its absence comes from the host asked and not from being
  // signed out.
  EXPECT_FALSE(only("/download/user.html").hasHeader("token"));

  // An empty token counts as signed out: the header must be gone, not sent with an empty value.
  await(UserService::setToken(QString()));
  service.clearLog();
  ASSERT_TRUE(run(http.get(QStringLiteral("portal/pageConfig"))).info);
  EXPECT_FALSE(only("/portal/pageConfig").hasHeader("token"));
}

TEST_F(InterceptorTest, AnswersSlowerThan500MsAreLoggedWithMethodUriAndTime) {
  QStringList logged;
  LogManager::setSink([&](LogLevel level, const QStringList& lines) {
    // The first line of each record is dropped and the rest joined, so the checks below see the
    // message alone. Other levels are ignored.
    if (level == LogLevel::info) logged << lines.mid(1).join(QLatin1Char('\n')).trimmed();
  });
  // Time nearly stands still (a virtual millisecond per real second), so the
  // times logged are the ones advanced here, however busy the machine is.
  platform::Clock::setScale(0.001);
  // The task is not awaited yet, but a QCoro task starts running when it is called. The clock can
  // thus be moved on between the start of the request and its answer, which makes it look 501 ms
  // long.
  auto slow = HttpUtil::instance().get(QStringLiteral("portal/pageConfig"), {{"mobileId", "m 1"}});
  platform::Clock::advance(501);
  ASSERT_TRUE(run(std::move(slow)).info);
  auto quick = HttpUtil::instance().get(QStringLiteral("portal/pageConfig"));
  // At this scale 300 ms stays under the limit unless the answer takes some 200 real seconds more,
  // so this call must leave no line.
  platform::Clock::advance(300);
  ASSERT_TRUE(run(std::move(quick)).info);
  // The sink holds a reference to the local list, so it is taken out before that list goes away.
  LogManager::setSink({});

  ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
  const QString uri = root("api0") + QStringLiteral("portal/pageConfig?mobileId=m+1");
  EXPECT_TRUE(logged.front().startsWith(QStringLiteral("[GET] ") + uri + QStringLiteral(" takes ")))
      << logged.front().toStdString();
  EXPECT_TRUE(logged.front().endsWith(QStringLiteral(" ms")));
  // Split at spaces, "[GET] <uri> takes 501 ms" has the time as field 3, counted from 0. This
  // works because the space in "m 1" is written as "+", so the URI is a single field.
  const int ms = logged.front().section(QLatin1Char(' '), 3, 3).toInt();
  // Not an exact match, as the clock still creeps forward while the answer is on its way.
  EXPECT_GE(ms, 501);
}

struct BusinessCase {
  int code;
  // Empty when the code must fire no event.
  std::optional<CommonError> fired;
};

// WithParamInterface is added to the fixture instead of using TestWithParam, which would bring in
// a second ::testing::Test base.
class BusinessCodeTest : public InterceptorTest, public ::testing::WithParamInterface<BusinessCase> {};

TEST_P(BusinessCodeTest, ReportedCodesFireOneEventAndEveryEnvelopeReachesTheCaller) {
  const BusinessCase& c = GetParam();
  // The HTTP status is 200 in every row. Only the code inside the envelope changes, so an event
  // here can come from the business code alone.
  service.setAnswer("/portal/doCollect",
                    {200, kJson, sample::SampleService::envelope(c.code, "x", R"({"bookId":"7"})")});
  // Passed with the call and expected back unchanged in the event, where it travels with the
  // request's extra data.
  const QList<ErrorEntity> tips{HttpError::all(), CommonError::all()};
  const RequestOutcome outcome =
      run(HttpUtil::instance().get(QStringLiteral("portal/doCollect"), {{"bookId", "7"}}, std::nullopt, tips));
  deliverEvents();
  ASSERT_TRUE(outcome.info);
  EXPECT_EQ(outcome.info->code, c.code);
  EXPECT_EQ(outcome.info->message, QStringLiteral("x"));
  EXPECT_EQ(outcome.info->data, wire::Json({{"bookId", "7"}}));
  // Rows 200, 403 and 600 end here: the envelope was checked above, and silence on the bus is all
  // that is left to prove.
  if (!c.fired) {
    EXPECT_TRUE(events.empty());
    return;
  }
  ASSERT_EQ(events.size(), 1u);
  const ErrorEvent& event = events.front();
  EXPECT_EQ(event.errorEntity, *c.fired);
  EXPECT_EQ(event.errorEntity.message(), c.fired->message());
  EXPECT_EQ(event.url, root("api0") + QStringLiteral("portal/doCollect?bookId=7"));
  EXPECT_EQ(event.extra.tipUseErrors, tips);
  ASSERT_TRUE(event.extra.requestStartTime);
  EXPECT_LE(*event.extra.requestStartTime, platform::Clock::nowMs());
}

// The code names the test, as in "Code401", so two rows with the same code would clash.
INSTANTIATE_TEST_SUITE_P(Codes, BusinessCodeTest,
                         ::testing::Values(BusinessCase{200, std::nullopt}, BusinessCase{401, CommonError::notLogin()},
                                           BusinessCase{500, CommonError::systemError()},
                                           BusinessCase{501, CommonError::illegalArgument()},
                                           BusinessCase{801, CommonError::dateConvert()},
                                           BusinessCase{802, CommonError::mobileFormat()},
                                           BusinessCase{403, std::nullopt}, BusinessCase{600, std::nullopt}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(InterceptorTest, TransportFailuresCarryTheirTipListWhichIsEmptyByDefault) {
  service.setFault("api0", "/portal/hotWords", {sample::FaultKind::Status, 503});
  HttpOptions options;
  // This list must not reach the event. The tip list comes from the last argument of get(), and as
  // that is left out here, the event is expected to carry an empty list in spite of
  // CommonError::all() in the options.
  options.extra = RequestExtra{{CommonError::all()}, std::nullopt};
  const RequestOutcome silent = run(HttpUtil::instance().get(QStringLiteral("portal/hotWords"), {}, options));
  const RequestOutcome tipped =
      run(HttpUtil::instance().get(QStringLiteral("portal/hotWords"), {}, std::nullopt, {HttpError::all()}));
  deliverEvents();
  ASSERT_TRUE(silent.failure);
  ASSERT_TRUE(tipped.failure);
  EXPECT_EQ(silent.failure->error(), HttpError::serviceUnavailable());
  ASSERT_EQ(events.size(), 2u);
  // The first call had ended before the second began, so events[0] belongs to the silent one.
  EXPECT_EQ(events[0].errorEntity, HttpError::serviceUnavailable());
  EXPECT_TRUE(events[0].extra.tipUseErrors.isEmpty());
  EXPECT_EQ(events[1].extra.tipUseErrors, QList<ErrorEntity>{HttpError::all()});
}

struct BodyCase {
  // Becomes the test's name, so it must be unique and hold only letters, digits or underscores.
  const char* name;
  sample::CannedAnswer answer;
  ResponseInfo expected;
};

class EnvelopeTest : public InterceptorTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(EnvelopeTest, BodyBecomesTheEnvelope) {
  service.setAnswer("/portal/body", GetParam().answer);
  const RequestOutcome outcome = run(HttpUtil::instance().get(QStringLiteral("portal/body")));
  deliverEvents();
  // The message is built only when the check fails. There is a failure to read then, since run()
  // fills one of the two.
  ASSERT_TRUE(outcome.info) << outcome.failure->what();
  EXPECT_EQ(*outcome.info, GetParam().expected) << outcome.info->toString().toStdString();
  EXPECT_TRUE(events.empty());
}

// Expected values are code, message and data. An object with a code is read field by field, so a
// missing "data" gives null. Other bodies become the data themselves, with code 200 and no
// message; a 204 gives 200 as well. In CodeAsText the text "200" and the number 7 are dropped,
// while data 1 is kept. The explicit length 6 of the UTF-16 body keeps its zero byte, where a C
// string would end.
INSTANTIATE_TEST_SUITE_P(
    Bodies, EnvelopeTest,
    ::testing::Values(
        BodyCase{"Object", {200, kJson, R"({"code":600,"message":"x"})"}, {600, QStringLiteral("x"), nullptr}},
        BodyCase{"ObjectWithData",
                 {200, kJson, R"({"code":200,"message":"success","data":[1,{"a":3.0}]})"},
                 {200, QStringLiteral("success"), wire::Json::parse(R"([1,{"a":3.0}])")}},
        BodyCase{"Array", {200, kJson, R"(["1","2"])"}, {200, std::nullopt, wire::Json::array({"1", "2"})}},
        BodyCase{"Number", {200, kJson, "42"}, {200, std::nullopt, 42}},
        BodyCase{"Text", {200, "text/plain; charset=utf-8", "第一章\n正文"}, {200, std::nullopt, "第一章\n正文"}},
        // Text is handed on as valid UTF-8 without a byte order mark.
        BodyCase{"TextAfterAByteOrderMark", {200, "text/plain", "\xEF\xBB\xBF正文"}, {200, std::nullopt, "正文"}},
        BodyCase{"TextNotUtf8", {200, "text/plain", "a\xFFz"}, {200, std::nullopt, "a\uFFFDz"}},
        // The charset the answer names decodes it; a byte order mark comes first.
        BodyCase{
            "TextInGbk", {200, "text/plain; charset=GBK", "\xB5\xDA\xD2\xBB\xD5\xC2"}, {200, std::nullopt, "第一章"}},
        BodyCase{"TextInAQuotedCharset",
                 {200, "text/plain;Charset=\"gb18030\"", "\xB5\xDA\xD2\xBB\xD5\xC2"},
                 {200, std::nullopt, "第一章"}},
        BodyCase{"TextInUtf16AfterItsMark",
                 {200, "text/plain; charset=GBK", std::string("\xFF\xFE\x2C\x7B\x00\x4E", 6)},
                 {200, std::nullopt, "第一"}},
        BodyCase{"TextInAnUnknownCharset", {200, "text/plain; charset=x-none", "正文"}, {200, std::nullopt, "正文"}},
        // JSON text under another content type stays text.
        BodyCase{"JsonAsText", {200, "text/html", R"({"code":500})"}, {200, std::nullopt, R"({"code":500})"}},
        BodyCase{"JsonTypeInCapitals",
                 {200, "Application/JSON ; charset=UTF-8", "[7]"},
                 {200, std::nullopt, wire::Json::array({7})}},
        BodyCase{
            "JsonSuffixType", {200, "application/problem+json", "[7]"}, {200, std::nullopt, wire::Json::array({7})}},
        BodyCase{"JsonSuffixOfText", {200, "text/x+json", "[7]"}, {200, std::nullopt, "[7]"}},
        BodyCase{"Empty", {200, kJson, ""}, {200, std::nullopt, nullptr}},
        BodyCase{"NoContent", {204, kJson, ""}, {200, std::nullopt, nullptr}},
        // A code of the wrong type cannot pass for success, nor fire an event.
        BodyCase{
            "CodeAsText", {200, kJson, R"({"code":"200","message":7,"data":1})"}, {std::nullopt, std::nullopt, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterceptorTest, QueryListsRepeatTheirKeyAndBodiesKeepTheirKeyOrder) {
  // Each call below has a path of its own, so only() finds one request for each without clearing
  // the log.
  for (const char* path : {"/portal/classPage", "/portal/comments", "/portal/readFeedback", "/portal/getUserInfo"}) {
    service.setAnswer(path, {200, kJson, sample::SampleService::envelope(200, "success", "null")});
  }
  wire::Json query = wire::Json::object();
  query["ids"] = {"a", "b"};
  query["pageNum"] = 3;
  query["keyWord"] = "中 文&=?";
  query["empty"] = nullptr;
  query["flag"] = true;
  query["ratio"] = 1.5;
  // The path already has a query, so the map's entries must be joined to it with "&" and not a
  // second "?".
  ASSERT_TRUE(run(HttpUtil::instance().get(QStringLiteral("portal/classPage?from=home"), query)).info);
  // A list repeats its key (ids=a&ids=b) and null leaves the bare key without "=". In "中 文&=?" the
  // space becomes "+" and "&=?" becomes %26%3D%3F, so the value cannot be taken for further
  // parameters.
  EXPECT_EQ(only("/portal/classPage").query,
            "from=home&ids=a&ids=b&pageNum=3&keyWord=%E4%B8%AD+%E6%96%87%26%3D%3F&empty&flag=true&ratio=1.5");
  EXPECT_EQ(only("/portal/classPage").method, "GET");

  wire::Json body = wire::Json::object();
  body["zeta"] = 1;
  body["alpha"] = {{"b", 2}, {"a", 1}};
  body["price"] = 3.0;
  ASSERT_TRUE(run(HttpUtil::instance().post(QStringLiteral("portal/comments"), body)).info);
  // Keys stay as inserted, also in the nested object; sorting would put alpha before zeta and a
  // before b. 3.0 keeps its fraction and is not shortened to 3.
  EXPECT_EQ(only("/portal/comments").body, R"({"zeta":1,"alpha":{"b":2,"a":1},"price":3.0})");

  ASSERT_TRUE(
      run(HttpUtil::instance().post(QStringLiteral("portal/readFeedback"), wire::Json::array({"7", "9"}))).info);
  EXPECT_EQ(only("/portal/readFeedback").body, R"(["7","9"])");

  ASSERT_TRUE(run(HttpUtil::instance().post(QStringLiteral("portal/getUserInfo"))).info);
  EXPECT_EQ(only("/portal/getUserInfo").method, "POST");
  // A post without a body sends nothing at all, neither "null" nor "{}".
  EXPECT_EQ(only("/portal/getUserInfo").body, "");
}

TEST_F(InterceptorTest, EachRequestGoesToTheRootCurrentWhenItIsSent) {
  ASSERT_TRUE(run(HttpUtil::instance().get(QStringLiteral("portal/pageConfig"))).info);
  DomainConfig::resetDomains(root("api1"), root("web"), root("static"));
  // The leading slash makes no difference: both spellings reach the same path, which is why one
  // lookup finds both requests.
  ASSERT_TRUE(run(HttpUtil::instance().get(QStringLiteral("/portal/pageConfig"))).info);
  const auto logged = service.requestsTo("/portal/pageConfig");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].listener, "api0");
  EXPECT_EQ(logged[1].listener, "api1");
}

// Failures of other hosts, and of API roots that are not the current one, fire
// their events but say nothing about the current root.
TEST_F(InterceptorTest, OnlyAnswersUnderTheCurrentRootCountForTheFailover) {
  service.setFault("static", "", {sample::FaultKind::Refuse});
  service.setFault("api1", "", {sample::FaultKind::Refuse});
  const RequestOutcome file = run(HttpUtil::instance().get(root("static") + QStringLiteral("book/1/1.txt")));
  const RequestOutcome other = run(HttpUtil::instance().get(root("api1") + QStringLiteral("portal/pageConfig")));
  deliverEvents();
  ASSERT_TRUE(file.failure);
  ASSERT_TRUE(other.failure);
  EXPECT_EQ(file.failure->kind(), TransportFailure::connectionError);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(manager->failureCount(), 0);

  // Plants one failure, so that the next two successes can be told apart: the one from the web
  // root leaves the count at 1, and the one under the current API root takes it back to 0.
  testing_support::await(manager->reportFailure());
  ASSERT_TRUE(run(HttpUtil::instance().get(root("web"))).info);
  EXPECT_EQ(manager->failureCount(), 1);
  ASSERT_TRUE(run(HttpUtil::instance().get(QStringLiteral("portal/pageConfig"))).info);
  EXPECT_EQ(manager->failureCount(), 0);
}

TEST_F(InterceptorTest, TextFilesByAbsoluteUrlComeBackAsText) {
  const RequestOutcome outcome = run(HttpUtil::instance().get(root("static") + QStringLiteral("download/user.html")));
  ASSERT_TRUE(outcome.info);
  EXPECT_EQ(outcome.info->code, 200);
  // Must stop the test if it fails, since reading another JSON type as a string below would throw.
  ASSERT_TRUE(outcome.info->data.is_string());
  EXPECT_NE(outcome.info->data.get<std::string>().find("用户协议"), std::string::npos);
}

// The URL is taken by value so that the coroutine keeps its own copy while suspended. The client
// is only pointed to and must outlive the task.
QCoro::Task<QByteArray> fetch(QNetworkAccessManager* client, QString url) {
  QNetworkReply* reply = client->get(QNetworkRequest(QUrl(url)));
  co_await reply;
  // Deletion waits for the event loop, so the reply can still be read on the next line.
  reply->deleteLater();
  co_return reply->readAll();
}

TEST_F(InterceptorTest, SmartUserAgentClientKeepsTheProvidersAgentOnceItWasUsed) {
  SmartUserAgentClient client({QStringLiteral("localhost")}, QStringLiteral("pan.provider"));
  EXPECT_EQ(client.proxy().type(), QNetworkProxy::NoProxy);
  const QString port = QString::number(service.port("static"));
  await(fetch(&client, QStringLiteral("http://127.0.0.1:%1/download/user.html").arg(port)));
  await(fetch(&client, QStringLiteral("http://localhost:%1/download/privacy.html").arg(port)));
  await(fetch(&client, QStringLiteral("http://127.0.0.1:%1/download/user.html").arg(port)));
  const auto user = service.requestsTo("/download/user.html");
  ASSERT_EQ(user.size(), 2u);
  EXPECT_NE(user[0].header("User-Agent"), "pan.provider");
  EXPECT_EQ(only("/download/privacy.html").header("User-Agent"), "pan.provider");
  EXPECT_EQ(user[1].header("User-Agent"), "pan.provider");

  QNetworkAccessManager* built = SmartUserAgentClient::build(&context);
  // build() returns the base type, so the cast proves which client is behind it.
  EXPECT_NE(qobject_cast<SmartUserAgentClient*>(built), nullptr);
}

}  // namespace
