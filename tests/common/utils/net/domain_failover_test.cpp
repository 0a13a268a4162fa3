// Switching API roots: the failure window, the outside probe, the dead map, the
// backup roots' fresh lists and the state kept between runs.

#include "common/services/storage_service.h"
#include "common/utils/tools/aes_utils.h"
#include "common/values/domain_config.h"
#include "net_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace net_testing;
using sample::FaultKind;
using testing_support::await;

namespace {

const QString kStateKey = QString::fromLatin1(StorageKeys::kDomainFailoverCache);

// Millisecond form without a zone, matching how the manager writes dead times, so the tests can
// compare stored text exactly.
QString iso(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// Adds a store in a temporary folder to the network fixture, so that each test starts with no
// saved state and can read back what a switch wrote.
class FailoverTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    store = std::make_unique<StorageService>(folder.path());
  }

  // The base goes first: the manager was given a plain pointer to the store, so the store has to
  // outlast the base's shutdown.
  void TearDown() override {
    NetTest::TearDown();
    store.reset();
  }

  // An empty backup list means the backup roots of the service's own options stay in place.
  LaunchOptions roots(int apiRoots, QStringList backupRoots = {}) const {
    LaunchOptions o = optionsOfService(apiRoots);
    if (!backupRoots.isEmpty()) o.backupRoots = backupRoots;
    return o;
  }

  // Requests to the current root that fail, each after the given virtual wait.
  void failRequests(std::vector<qint64> waitsMs) {
    // Each wait is the gap since the previous request, not a time from the start: {0, 40'000,
    // 20'000} puts failures at 0, 40 and 60 s. Only the virtual clock moves.
    for (const qint64 wait : waitsMs) {
      platform::Clock::advance(wait);
      const RequestOutcome outcome = run(HttpUtil::instance().get(QStringLiteral("portal/pageConfig")));
      ASSERT_TRUE(outcome.failure);
      // A failure of another kind might not be counted, which would make the later checks
      // meaningless. A failed assertion here leaves only this helper, not the calling test.
      ASSERT_TRUE(outcome.failure->isConnectionFailure()) << outcome.failure->what();
    }
    // A switch goes on after the failed request has returned, through the probe and perhaps the
    // backup roots. Its outcome may be checked only once that work is over.
    ASSERT_TRUE(waitUntilIdle());
  }
  // With waits of zero all the failures fall on the same virtual instant, well inside the window.
  void failRequests(int count) { failRequests(std::vector<qint64>(static_cast<size_t>(count), 0)); }

  void storeState(const std::string& json) { await(store->setString(kStateKey, AesUtils::encrypt(q(json)))); }

  // Returns an empty string when nothing is stored, but a marker when the stored text does not
  // decrypt, so that a broken entry cannot pass for a missing one.
  QString storedState() const {
    const QString sealed = store->getString(kStateKey);
    if (sealed.isEmpty()) return {};
    const auto plain = AesUtils::decrypt(sealed);
    return plain ? plain.value() : QStringLiteral("<undecryptable>");
  }

  size_t probes() const {
    size_t n = 0;
    // Told apart by the listener that took the request, so probes count whatever path they ask
    // for.
    for (const auto& r : service.requests()) n += r.listener == "probe";
    return n;
  }

  QTemporaryDir folder;
  std::unique_ptr<StorageService> store;
};

TEST_F(FailoverTest, ThreeConnectionFailuresWithin50sSwitchToTheNextLiveRootAndSaveTheState) {
  startManager(roots(3), store.get());
  ASSERT_EQ(DomainConfig::apiRoot(), root("api0"));
  service.setFault("api0", "", {FaultKind::Refuse});

  failRequests({0, 24'000, 24'000});  // at 0 s, 24 s and 48 s

  // The third failure asks the probe once; the two before it do not.
  EXPECT_EQ(probes(), 1u);
  EXPECT_EQ(manager->index(), 1);
  EXPECT_EQ(DomainConfig::apiRoot(), root("api1"));
  // A switch moves the API root only: the web and static roots stay as they were.
  EXPECT_EQ(DomainConfig::webDomain(), root("web"));
  EXPECT_EQ(DomainConfig::userUrl(), root("static") + QStringLiteral("download/user.html"));
  ASSERT_EQ(manager->dead().keys(), QStringList{root("api0")});
  // The failures that caused the switch are used up. The new root starts from zero and needs three
  // of its own.
  EXPECT_EQ(manager->failureCount(), 0);

  // The stored form: keys in this order, dead times local without a zone.
  const QString deadAt = iso(manager->dead().value(root("api0")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                  .match(deadAt)
                  .hasMatch())
      << deadAt.toStdString();
  // Compared as text, so key order and spacing count as well. %1 stands both first in the API list
  // and as the key of the dead map. All eight values are filled in by one arg call, so a value is
  // never searched for placeholders itself.
  const QString expected = QStringLiteral(R"({"api":["%1","%2","%3"],"cdn":"%4","domain":"%5","backApi":["%6","%7"],)"
                                          R"("index":1,"dead":{"%1":"%8"}})")
                               .arg(root("api0"), root("api1"), root("api2"), root("static"), root("web"),
                                    root("backup0"), root("backup1"), deadAt);
  EXPECT_EQ(storedState(), expected);

  // The next request goes to the new root.
  service.clearLog();
  ASSERT_TRUE(run(HttpUtil::instance().get(QStringLiteral("portal/pageConfig"))).info);
  EXPECT_EQ(service.requestsTo("/portal/pageConfig").front().listener, "api1");
}

// The remaining number is how many failures are still inside the window at the end. Both cases
// stop at 2, one short of a switch.
struct WindowCase {
  const char* name;
  std::vector<qint64> waitsMs;
  int remaining;
};

class FailureWindowTest : public FailoverTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FailureWindowTest, FailuresOutsideTheWindowDoNotSwitch) {
  startManager(roots(3), store.get());
  service.setFault("api0", "", {FaultKind::Refuse});
  failRequests(GetParam().waitsMs);
  EXPECT_EQ(manager->failureCount(), GetParam().remaining);
  EXPECT_EQ(probes(), 0u);
  EXPECT_EQ(manager->index(), 0);
  EXPECT_TRUE(manager->dead().isEmpty());
  // Nothing is written until a switch happens; merely counting failures leaves the store
  // untouched.
  EXPECT_TRUE(storedState().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, FailureWindowTest,
                         ::testing::Values(WindowCase{"TwoTenSecondsApart", {0, 10'000}, 2},
                                           // At 60 s the failure of 0 s has left the window.
                                           WindowCase{"At0And40And60", {0, 40'000, 20'000}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last field tells whether this probe result counts as a working network, which lets the
// switch go ahead.
struct ProbeCase {
  const char* name;
  sample::FaultMode probe;
  bool switched;
};

class ProbeTest : public FailoverTest, public ::testing::WithParamInterface<ProbeCase> {};

// Only a probe that cannot connect means offline; one that answers with an
// error still proves the network works.
TEST_P(ProbeTest, AnOfflineProbeChangesNothing) {
  startManager(roots(3), store.get());
  service.setFault("api0", "", {FaultKind::Refuse});
  service.setFault("probe", "", GetParam().probe);
  failRequests(3);
  // Zero in both outcomes: a probe that finds the network offline also drops the three failures,
  // so the next probe needs three new ones.
  EXPECT_EQ(manager->failureCount(), 0);
  if (GetParam().switched) {
    EXPECT_EQ(manager->index(), 1);
    EXPECT_EQ(DomainConfig::apiRoot(), root("api1"));
    return;
  }
  EXPECT_EQ(manager->index(), 0);
  EXPECT_EQ(DomainConfig::apiRoot(), root("api0"));
  EXPECT_TRUE(manager->dead().isEmpty());
  EXPECT_TRUE(storedState().isEmpty());
  // The next failures count afresh.
  failRequests(1);
  // One, not four: the failures from the offline spell are gone.
  EXPECT_EQ(manager->failureCount(), 1);
}

// Stalled is the telling case: it accepts the connection and never answers, yet still counts as
// online, while a blackholed probe never connects.
INSTANTIATE_TEST_SUITE_P(Probes, ProbeTest,
                         ::testing::Values(ProbeCase{"Refused", {FaultKind::Refuse}, false},
                                           ProbeCase{"Blackholed", {FaultKind::Blackhole}, false},
                                           ProbeCase{"Status404", {FaultKind::Status, 404}, true},
                                           ProbeCase{"Status503", {FaultKind::Status, 503}, true},
                                           ProbeCase{"Stalled", {FaultKind::Stall}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeadCase {
  const char* name;
  qint64 deadForMs;  // how long before the switch the second root failed
  const char* taken;
};

class DeadRootTest : public FailoverTest, public ::testing::WithParamInterface<DeadCase> {};

TEST_P(DeadRootTest, ADeadRootIsSkippedFor180s) {
  // Stored: the second root failed just now (written with microseconds).
  const QString deadAt = iso(platform::Clock::now()) + QStringLiteral("250");
  // %2 is both the second API root and the key of the dead map, so api1 is loaded as already dead,
  // while api0 is current.
  storeState(QStringLiteral(R"({"api":["%1","%2","%3"],"index":0,"dead":{"%2":"%4"}})")
                 .arg(root("api0"), root("api1"), root("api2"), deadAt)
                 .toStdString());
  startManager(roots(3), store.get());
  ASSERT_EQ(manager->dead().size(), 1);
  // The failures below add no virtual time, so at the switch the root has been dead for exactly
  // this long.
  platform::Clock::advance(GetParam().deadForMs);
  service.setFault("api0", "", {FaultKind::Refuse});
  failRequests(3);
  EXPECT_EQ(DomainConfig::apiRoot(), root(GetParam().taken));
  EXPECT_TRUE(manager->dead().contains(root("api0")));
  // Saved by the switch: the stored time keeps its microseconds.
  EXPECT_TRUE(storedState().contains(QStringLiteral(R"("%1":"%2")").arg(root("api1"), deadAt)))
      << storedState().toStdString();
}

// The limit itself is already outside: at 100 s and 170 s api1 is passed over for api2, and at
// exactly 180 s it is taken again.
INSTANTIATE_TEST_SUITE_P(Ages, DeadRootTest,
                         ::testing::Values(DeadCase{"DeadFor100s", 100'000, "api2"},
                                           DeadCase{"DeadFor170s", 170'000, "api2"},
                                           DeadCase{"DeadFor180s", 180'000, "api1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailoverTest, WithEveryRootDeadTheBackupRootsAreAskedAndTheirRootsTaken) {
  // Only two roots are configured although the backup answer names three, so a third entry later
  // shows that the fresh list was adopted.
  startManager(roots(2), store.get());
  service.setFault("api0", "", {FaultKind::Refuse});
  service.setFault("api1", "", {FaultKind::Refuse});
  service.setFault("backup0", "", {FaultKind::Refuse});
  // First round: api0 is marked dead and api1 takes over, with no need for the backups.
  failRequests(3);
  ASSERT_EQ(DomainConfig::apiRoot(), root("api1"));
  const QString savedAfterFirstSwitch = storedState();

  // From the last root there is none left: the index wraps, the backups are asked.
  failRequests(3);
  // The refused connection to backup0 never reaches the log, so the single request seen is the one
  // backup1 answered.
  EXPECT_EQ(service.requestsTo("/portal/backupDomains").size(), 1u);
  EXPECT_EQ(service.requestsTo("/portal/backupDomains").front().listener, "backup1");
  // Backup roots that fail are kept in the same dead map as the API roots.
  EXPECT_TRUE(manager->dead().contains(root("backup0")));
  EXPECT_EQ(manager->api(), (QStringList{root("api0"), root("api1"), root("api2")}));
  EXPECT_EQ(manager->backApi(), (QStringList{root("backup0"), root("backup1")}));
  // The dead roots of the new list are passed over; the first that answers is taken.
  EXPECT_EQ(manager->index(), 2);
  EXPECT_EQ(DomainConfig::apiRoot(), root("api2"));
  EXPECT_NE(storedState(), savedAfterFirstSwitch);
  EXPECT_TRUE(storedState().contains(QStringLiteral(R"("index":2)")));

  // A backup root that failed within 300 s is not asked again, even once it is back.
  service.clearLog();
  // Able to answer again, yet its dead entry still holds, since no virtual time has passed. With
  // backup1 refusing, no backup request may arrive at all.
  service.setFault("backup0", "", {FaultKind::Ok});
  service.setFault("api2", "", {FaultKind::Refuse});
  service.setFault("backup1", "", {FaultKind::Refuse});
  failRequests(3);
  EXPECT_TRUE(service.requestsTo("/portal/backupDomains").empty());
  // Index 2 was the last and no new list came, so the index wraps to 0.
  EXPECT_EQ(manager->index(), 0);
}

struct BackupAnswerCase {
  const char* name;
  // A function rather than a string, because encrypting the body takes the service that the
  // fixture starts.
  std::function<std::string(const sample::SampleService&)> body;
};

class BackupAnswerTest : public FailoverTest, public ::testing::WithParamInterface<BackupAnswerCase> {};

// The backup list is served from an API listener here, so that its answer can be replaced.
TEST_P(BackupAnswerTest, AnUnusableBackupAnswerLeavesTheRootsAsTheyWere) {
  service.setAnswer("/portal/backupDomains", {200, "text/plain", GetParam().body(service)});
  // With two API roots configured, api2 is free to act as the first backup. The second one,
  // backup0, is there to show whether the search goes on after a bad answer.
  startManager(roots(2, {root("api2"), root("backup0")}), store.get());
  service.setFault("api0", "", {FaultKind::Refuse});
  service.setFault("api1", "", {FaultKind::Refuse});
  failRequests(3);
  // Taken after the first switch, when index 1 was saved.
  const QString saved = storedState();
  failRequests(3);
  ASSERT_EQ(service.requestsTo("/portal/backupDomains").size(), 1u);
  EXPECT_EQ(manager->api(), (QStringList{root("api0"), root("api1")}));
  EXPECT_EQ(manager->cdn(), root("static"));
  // In memory the index has wrapped to 0, but the stored text is still the one saved by the first
  // switch: an unusable answer writes nothing.
  EXPECT_EQ(manager->index(), 0);
  EXPECT_EQ(storedState(), saved);
  EXPECT_FALSE(manager->busy());

  // Later switches still work on the old list.
  failRequests(3);
  EXPECT_EQ(manager->index(), 1);
  EXPECT_EQ(DomainConfig::apiRoot(), root("api1"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BackupAnswerTest,
    ::testing::Values(
        BackupAnswerCase{"EmptyLists",
                         [](const sample::SampleService& s) {
                           // Decrypts and parses well, but offers no root to move to, so it must
                           // not replace the working list.
                           return s.encrypt(R"({"api":[],"cdn":"","domain":"","backApi":[]})");
                         }},
        // Nothing else is asked after an answer that does not decrypt.
        BackupAnswerCase{"NotEncrypted", [](const sample::SampleService&) { return "not the AES form"; }},
        BackupAnswerCase{"NotAnObject", [](const sample::SampleService& s) { return s.encrypt(R"(["x"])"); }},
        BackupAnswerCase{"RootNotText", [](const sample::SampleService& s) { return s.encrypt(R"({"api":[1]})"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailoverTest, TheStateSurvivesARestart) {
  startManager(roots(3), store.get());
  service.setFault("api0", "", {FaultKind::Refuse});
  failRequests(3);
  ASSERT_EQ(manager->index(), 1);
  const QDateTime deadAt = manager->dead().value(root("api0"));
  // The next store is constructed before the assignment destroys the old one, so the state has to
  // be on disk by then.
  ASSERT_TRUE(store->flush());
  // Deleted while its store still exists, since it holds a plain pointer to it.
  delete manager;
  manager = nullptr;
  store = std::make_unique<StorageService>(folder.path());
  // The domains are global and would still name api1 from the first run. Clearing them means the
  // root checked below comes from the loaded state.
  DomainConfig::resetDomains({}, {}, {});

  startManager(roots(3), store.get());
  EXPECT_EQ(manager->index(), 1);
  EXPECT_EQ(DomainConfig::apiRoot(), root("api1"));
  // Equal to the millisecond, so the trip through the stored text loses nothing of the time.
  EXPECT_EQ(manager->dead().value(root("api0")), deadAt);
  EXPECT_EQ(DomainFailoverManager::find(), manager);
}

// The stored text and the expected list are functions, because the root addresses come from the
// running fixture and are unknown when the cases are listed.
struct LoadCase {
  const char* name;
  std::function<std::string(const FailoverTest&)> stored;
  std::function<QStringList(const FailoverTest&)> api;
  int index;
};

class LoadTest : public FailoverTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, TheStoredStateIsCheckedAsItLoads) {
  const std::string stored = GetParam().stored(*this);
  // A text starting with "raw:" is stored as it is, without those four characters; any other is
  // encrypted first, as the manager expects it.
  await(store->setString(kStateKey, stored.rfind("raw:", 0) == 0 ? q(stored.substr(4)) : AesUtils::encrypt(q(stored))));
  DomainConfig::resetDomains({}, {}, {});
  startManager(roots(2), store.get());
  EXPECT_EQ(manager->api(), GetParam().api(*this));
  EXPECT_EQ(manager->index(), GetParam().index);
  // Whatever was stored, the index must end up inside the list and the applied root must be the
  // one it names.
  EXPECT_EQ(DomainConfig::apiRoot(), manager->api().at(manager->index()));
  // No case stores roots of its own that could be applied: the built-in ones are used.
  EXPECT_EQ(DomainConfig::webDomain(), root("web"));
  EXPECT_EQ(DomainConfig::userUrl(), root("static") + QStringLiteral("download/user.html"));
}

// A root that is not built in, so that a list taken from the store can be told from the default
// one.
QString other() { return QStringLiteral("http://127.0.0.1:1/"); }

INSTANTIATE_TEST_SUITE_P(
    States, LoadTest,
    ::testing::Values(
        LoadCase{"IndexOutsideTheList",
                 [](const FailoverTest& t) {
                   // Index 7 in a list of two falls back to 0, while the list itself is kept.
                   return QStringLiteral(R"({"api":["%1","%2"],"index":7})")
                       .arg(t.root("api0"), t.root("api1"))
                       .toStdString();
                 },
                 [](const FailoverTest& t) {
                   return QStringList{t.root("api0"), t.root("api1")};
                 },
                 0},
        LoadCase{"BuiltInRootsMissing",
                 [](const FailoverTest& t) {
                   // The stored order is kept and the missing api0 goes to the end. Put in front,
                   // it would shift the list, and index 1 would no longer mean api1.
                   return QStringLiteral(R"({"api":["%1","%2"],"index":1})").arg(other(), t.root("api1")).toStdString();
                 },
                 [](const FailoverTest& t) {
                   return QStringList{other(), t.root("api1"), t.root("api0")};
                 },
                 1},
        LoadCase{"EmptyList", [](const FailoverTest&) { return std::string(R"({"api":[],"index":0})"); },
                 [](const FailoverTest& t) {
                   return QStringList{t.root("api0"), t.root("api1")};
                 },
                 0},
        LoadCase{"NotEncrypted", [](const FailoverTest&) { return std::string("raw:{\"api\":[]}"); },
                 [](const FailoverTest& t) {
                   return QStringList{t.root("api0"), t.root("api1")};
                 },
                 0},
        LoadCase{"RootNotText", [](const FailoverTest&) { return std::string(R"({"api":[7],"index":1})"); },
                 [](const FailoverTest& t) {
                   // One bad entry rejects the whole state, its index included: the stored 1
                   // becomes 0 over the built-in list.
                   return QStringList{t.root("api0"), t.root("api1")};
                 },
                 0},
        // Empty static and web roots would leave nothing to apply, not even the API root.
        LoadCase{"EmptyStaticAndWebRoots",
                 [](const FailoverTest& t) {
                   // Here the list and index 1 are kept, and only the empty static and web roots
                   // are replaced by the built-in ones.
                   return QStringLiteral(R"({"api":["%1","%2"],"cdn":"","domain":"","index":1})")
                       .arg(t.root("api0"), t.root("api1"))
                       .toStdString();
                 },
                 [](const FailoverTest& t) {
                   return QStringList{t.root("api0"), t.root("api1")};
                 },
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
