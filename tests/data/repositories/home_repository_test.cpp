// The home repository against the sample service and a real database file: what
// the page configuration and the subject pages send, how their answers are read,
// and when the response cache answers in place of the network.

#include "data/repositories/home_repository.h"

#include "common/services/config_service.h"
#include "data/service/database/local_database.h"
#include "platform/services.h"
#include "repository_fixture.h"
#include "support/fake_connectivity.h"

#include <QTemporaryDir>

#include <stdexcept>

using namespace repo_testing;
using platform::ConnectivityResult;
using sample::FaultKind;

namespace {

// The full path as the service logs and faults it; request() is given just the last part,
// subjectPage.
const std::string kSubjectPath = "/portal/subjectPage";

class HomeRepositoryTest : public RepositoryTest {
 protected:
  // At scale 1e-4 ten real seconds count as one virtual millisecond, so a slow machine cannot age
  // a stored page by itself.
  void SetUp() override {
    RepositoryTest::SetUp();
    // Lifetimes pass only through Clock::advance.
    platform::Clock::setScale(1e-4);
    await(LocalDatabase::init(dir.path() + QStringLiteral("/databases/my_database.db")));
    await(platform::Services::putAsync(ConfigService::create()));
    QCoreApplication::processEvents();  // the first connectivity answer
  }
  void TearDown() override {
    // The services go first, while the database and the storage are still there for them. The
    // storage object is deleted through the reference that to() gives, so nothing later in the
    // teardown may call to() and expect the old one.
    platform::Services::reset();
    await(LocalDatabase::close());
    delete &StorageService::to();
    RepositoryTest::TearDown();
  }

  // Uses the default page size. The outcome holds a value, a transport failure or a refusal, so
  // the tests can tell a broken connection from an unusable answer.
  static RepoOutcome<ClassPageResponse> subject(qint64 page, const QString& param, qint64 cacheType,
                                                const QString& method = QStringLiteral("get")) {
    return run(HomeRepository::request(page, QStringLiteral("subjectPage"), param, cacheType, method));
  }

  // A member, so it is in place before SetUp creates the ConfigService, and the first connectivity
  // answer already comes from it.
  testing_support::ScopedFakeMachine machine;
  QTemporaryDir dir;
};

TEST_F(HomeRepositoryTest, PageConfigSendsTheDeviceChannelAndVersionAndReadsTheTabsInServerOrder) {
  // Before consent the device is not described yet and its id goes as an empty text.
  for (const bool described : {false, true}) {
    service.clearLog();
    if (described) await(ConfigService::to().getDevicesInfo());
    const QString mobileId = ConfigService::to().device().mobileId.value_or(QString());
    // Guards the premise of each pass: the id is empty exactly when the device has not been
    // described. Without it both passes could test the same case unnoticed.
    ASSERT_EQ(mobileId.isEmpty(), !described);

    const RepoOutcome<PageConfigResponse> config = run(HomeRepository::pageConfig());
    ASSERT_TRUE(config.value);
    QStringList names;
    for (const VwPageVO& page : config.value->vwPageVOS) names << page.pageName.value_or(QString());
    EXPECT_EQ(names, QStringList({"首页", "本地", "书架", "我的"}));
    EXPECT_EQ(config.value->vwPageVOS[0].vwChannelVOS.size(), 6);

    const sample::LoggedRequest sent = only("/portal/pageConfig");
    EXPECT_EQ(sent.method, "GET");
    // The parameters are compared as raw text, so their order counts too. Before the description
    // the query starts with "mobileId=&channelId=web": the empty id is sent, not dropped.
    EXPECT_EQ(sent.query, "mobileId=" + mobileId.toStdString() +
                              "&channelId=web&version=" + ConfigService::to().version().toStdString())
        << "described " << described;
    // Silent: a failed configuration shows the shell's error face, never a tip.
    EXPECT_EQ(tipsOfLastEvent(), std::nullopt);
  }
}

TEST_F(HomeRepositoryTest, PageConfigAnswersTheStoredConfigurationWhenTheNetworkFails) {
  ASSERT_TRUE(run(HomeRepository::pageConfig()).value);
  service.setFault("api0", "/portal/pageConfig", {FaultKind::Status, 500});
  const RepoOutcome<PageConfigResponse> again = run(HomeRepository::pageConfig());
  ASSERT_TRUE(again.value);
  EXPECT_EQ(again.value->vwPageVOS.size(), 4);
  // Two requests show that the stored configuration is a fallback: the second call asked the
  // network first and turned to the database after the 500.
  EXPECT_EQ(service.requestsTo("/portal/pageConfig").size(), 2u);

  // Nothing stored for another database: the failure reaches the caller.
  await(LocalDatabase::close());
  QTemporaryDir other;
  await(LocalDatabase::init(other.path() + QStringLiteral("/my_database.db")));
  // The fault still stands, and the new database file is empty, so there is nothing to fall back
  // on.
  EXPECT_TRUE(run(HomeRepository::pageConfig()).transport);
}

TEST_F(HomeRepositoryTest, PageConfigWithDataThatIsNotAConfigurationIsRefused) {
  // The code is 200 and the JSON is valid; the text where a list of pages belongs is the one thing
  // wrong. The result is therefore a refusal, not a transport failure.
  service.setAnswer("/portal/pageConfig", sample::canned::envelope(200, R"({"vwPageVOS":"tabs"})"));
  EXPECT_TRUE(run(HomeRepository::pageConfig()).refused);
}

TEST_F(HomeRepositoryTest, SubjectParametersKeepTheirOrderWithPageNumberAndSizeSet) {
  struct Case {
    const char* param;
    qint64 page;
    // Without a value the call leaves the argument out, which shows the default of 20.
    std::optional<qint64> size;
    const char* method;
    std::string sent;  // the query of a GET, the body of a POST
  };
  // A key already in the parameter keeps its place and gets the call's value, and a missing one is
  // added at the end. In the first row pageSize 6 becomes 20 where it stands and pageNum=3 follows
  // last; in the third pageNum 9 becomes 2 in front and pageSize is appended.
  const Case cases[] = {
      {R"({"subjectCode":"hot","pageSize":6,"bookType":"1"})", 3, std::nullopt, "get",
       "subjectCode=hot&pageSize=20&bookType=1&pageNum=3"},
      {R"({"subjectCode":"new"})", 1, 6, "get", "subjectCode=new&pageNum=1&pageSize=6"},
      {R"({"pageNum":9,"subjectCode":"hot"})", 2, std::nullopt, "POST",
       R"({"pageNum":2,"subjectCode":"hot","pageSize":20})"},
      {"{}", 1, std::nullopt, "post", R"({"pageNum":1,"pageSize":20})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    service.clearLog();
    const QString method = QString::fromUtf8(c.method);
    // Cache type 1 asks the network each time, so a stored page cannot leave a case without a
    // request to look at.
    RepoOutcome<ClassPageResponse> page =
        c.size ? run(HomeRepository::request(c.page, QStringLiteral("subjectPage"), QString::fromUtf8(c.param), 1,
                                             method, *c.size))
               : run(HomeRepository::request(c.page, QStringLiteral("subjectPage"), QString::fromUtf8(c.param), 1,
                                             method));
    ASSERT_TRUE(page.value);
    const sample::LoggedRequest sent = only(kSubjectPath);
    // The method is matched without regard to case: "POST" and "post" both appear in the table.
    const bool post = method.compare(QStringLiteral("post"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(sent.method, post ? "POST" : "GET");
    EXPECT_EQ(post ? sent.body : sent.query, c.sent);
  }
}

TEST_F(HomeRepositoryTest, ASubjectParameterThatIsNotAJsonObjectFailsBeforeAnyRequest) {
  // Nothing at all, an array, an object cut short and a bare word. The call is awaited directly,
  // so the exception itself reaches the check.
  for (const char* param : {"", "[1,2]", "{\"subjectCode\":", "hot"}) {
    SCOPED_TRACE(param);
    EXPECT_THROW(await(HomeRepository::request(1, QStringLiteral("subjectPage"), QString::fromUtf8(param), 0,
                                               QStringLiteral("get"))),
                 std::invalid_argument);
  }
  EXPECT_TRUE(service.requestsTo(kSubjectPath).empty());
}

TEST_F(HomeRepositoryTest, CacheTypeZeroKeepsAPageTenMinutesOtherTypesAskEachTime) {
  const QString param = QStringLiteral(R"({"subjectCode":"hot"})");
  // The clock moves before the call, and requestsAfter is the running total, since the log is not
  // cleared between steps.
  struct Step {
    qint64 cacheType;
    qint64 advanceMs;
    size_t requestsAfter;
  };
  // Type 0: fresh for 600,000 ms, then asked again. Type 1: every call asks.
  const Step steps[] = {{0, 0, 1}, {0, 599'000, 1}, {0, 2'000, 2}, {1, 0, 3}, {1, 0, 4}};
  // The first step stores the page. 599,000 ms later it is still fresh, so the total stays 1;
  // 2,000 ms more make 601,000, past the limit, and the total becomes 2. The type 1 steps ask
  // although the page was stored a moment ago.
  for (const Step& step : steps) {
    platform::Clock::advance(step.advanceMs);
    const RepoOutcome<ClassPageResponse> page = subject(1, param, step.cacheType);
    ASSERT_TRUE(page.value);
    EXPECT_FALSE(page.value->list.isEmpty());
    EXPECT_EQ(service.requestsTo(kSubjectPath).size(), step.requestsAfter);
  }

  // Offline, both answer the stored page without asking.
  machine.connectivity().change({ConnectivityResult::none});
  for (qint64 cacheType : {0, 1}) EXPECT_TRUE(subject(1, param, cacheType).value);
  EXPECT_EQ(service.requestsTo(kSubjectPath).size(), 4u);

  // A page never stored fails when the network does.
  machine.connectivity().change({ConnectivityResult::wifi});
  service.setFault("api0", kSubjectPath, {FaultKind::Status, 500});
  // Page 1 is stored under the same parameter but does not stand in for page 2, so the page number
  // is part of what a stored answer is matched by.
  EXPECT_TRUE(subject(2, param, 1).transport);
}

}  // namespace
