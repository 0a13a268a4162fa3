/*
 * Checks the shelf, the list of collected book ids that is held in memory and in the preferences
 * file and loaded from the service for the account signed in. The cases put three things side by
 * side: the ids in memory, the loaded mark, and the requests the sample service received. A stored
 * list can be shown without counting as loaded, and a change first loads the shelf when it isn't
 * loaded. Restarts rebuild the services over the same preferences, which shows what was stored
 * rather than merely remembered.
 */
#include "common/services/collection_service.h"

#include "account_fixture.h"
#include "canned.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class CollectionServiceTest : public AccountTest {
 protected:
  // Writes straight to the preferences, past the running service, so a restart has to follow
  // before the ids show up there. Without an owner the owner key is left as it was, not cleared.
  static void storeShelf(const char* idsJson, std::optional<QString> owner) {
    StorageService& storage = StorageService::to();
    await(storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIds), QString::fromUtf8(idsJson)));
    if (owner) await(storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner), *owner));
  }
  // The book ids of the shelf changes the service received, in order.
  std::vector<std::string> changes(const std::string& path) const {
    std::vector<std::string> queries;
    for (const auto& request : service.requestsTo(path)) queries.push_back(request.query);
    return queries;
  }
  // Saves only a profile, with no token or request, which is enough to say whose list is wanted.
  // Given nothing, it leaves an earlier profile in place, so the caller signs out for that case.
  static void storeProfile(std::optional<QString> userId) {
    if (userId) UserService::to().saveProfile(QvUser{.userId = userId});
  }
};

TEST_F(CollectionServiceTest, AStoredShelfCountsAsLoadedOnlyForTheAccountThatStoredIt) {
  struct Case {
    const char* stored;
    std::optional<QString> owner;
    std::optional<QString> signedIn;
    QStringList ids;
    bool loaded;
  };
  const QString a = QStringLiteral("10001");
  const QString b = QStringLiteral("10002");
  // The ids survive a missing or different owner, but the loaded mark needs the owner and the
  // signed-in user to be equal. Text that is empty, isn't JSON or holds a number instead of a
  // string gives an empty list that isn't loaded, even for the right owner.
  const Case cases[] = {
      {R"(["2001","1001"])", a, a, {"2001", "1001"}, true},
      {R"(["2001","1001"])", a, std::nullopt, {"2001", "1001"}, false},
      {R"(["2001","1001"])", a, b, {"2001", "1001"}, false},
      {R"(["2001"])", std::nullopt, a, {"2001"}, false},  // stored before lists had an owner
      {R"(["2001"])", QString(), a, {"2001"}, false},
      {"", a, a, {}, false},
      {"not json", a, a, {}, false},
      {R"([1001])", a, a, {}, false},
  };
  for (const Case& c : cases) {
    restart();
    // Without this the fourth case, which stores no owner, would inherit 10001 from the third and
    // come out as loaded.
    StorageService::to().remove(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner));
    storeShelf(c.stored, c.owner);
    storeProfile(c.signedIn);
    if (!c.signedIn) await(UserService::to().onLogout());
    // The services built here are the ones under test, as they start from what was just written.
    restart();
    EXPECT_EQ(CollectionService::to().ids(), c.ids) << c.stored;
    EXPECT_EQ(CollectionService::to().isLoaded(), c.loaded) << c.stored;
    for (const QString& id : c.ids) EXPECT_TRUE(CollectionService::to().ifContains(id)) << c.stored;
    await(UserService::to().onLogout());
  }
}

TEST_F(CollectionServiceTest, TheShelfLoadsOncePerSignInAndAFailedLoadIsTriedAgain) {
  // Signed out nobody is asked.
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_FALSE(CollectionService::to().isLoaded());
  EXPECT_TRUE(service.requests().empty());

  signIn();
  service.setFault("api0", "/portal/obtainUserCollectsBookIds", {sample::FaultKind::Status, 503});
  // The direct load passes the failure on to its caller and stays unloaded, so the next call asks
  // again.
  EXPECT_THROW(await(CollectionService::to().obtainUserCollectsBookIds()), HttpFailure);
  EXPECT_FALSE(CollectionService::to().isLoaded());
  service.clearFaults();
  await(CollectionService::to().obtainUserCollectsBookIds());
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "1001", "5003"}));
  // One request that failed and one that succeeded; the last call found the shelf loaded and sent
  // nothing.
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 2u);
  restart();
  EXPECT_TRUE(CollectionService::to().isLoaded());  // stored for this account

  // The next sign-in loads again; an answer without data is an empty shelf.
  await(UserService::to().onLogout());
  // The same account as before, so it is the sign-out, not a change of owner, that makes the shelf
  // load again.
  signIn();
  service.setAnswer("/portal/obtainUserCollectsBookIds", sample::canned::noData());
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_TRUE(CollectionService::to().isLoaded());
  EXPECT_TRUE(CollectionService::to().ids().isEmpty());
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 3u);
}

TEST_F(CollectionServiceTest, TheFirstChangeAfterSignInWaitsForTheShelfThenAddsTheBook) {
  signIn();
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("3001"))));
  // The three ids from the service come first and the new one is appended. Had the change not
  // waited for the load, 3001 would be alone or overwritten.
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "1001", "5003", "3001"}));
  // Collecting a book again keeps one entry, so that one removal takes it off the shelf.
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("3001"))));
  EXPECT_TRUE(await(CollectionService::to().cancelCollection(QStringLiteral("1001"))));
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "5003", "3001"}));
  // A change returns before its request has arrived, so both paths are waited for before their
  // queries are compared.
  ASSERT_TRUE(waitForRequests("/portal/cancelCollection"));
  ASSERT_TRUE(waitForRequests("/portal/doCollect", 2));
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 1u);
  // The repeated collect is still sent, although the list keeps a single entry for it.
  EXPECT_EQ(changes("/portal/doCollect"), std::vector<std::string>({"bookId=3001", "bookId=3001"}));
  EXPECT_EQ(changes("/portal/cancelCollection"), std::vector<std::string>{"bookId=1001"});
  // Stored for the next run, and loaded for this account then.
  restart();
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "5003", "3001"}));
  EXPECT_TRUE(CollectionService::to().isLoaded());
}

TEST_F(CollectionServiceTest, ImportedBooksStayOnTheDevice) {
  signIn();
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("i_book_2_20240101120000"))));
  EXPECT_TRUE(CollectionService::to().ifContains(QStringLiteral("i_book_2_20240101120000")));
  EXPECT_TRUE(await(CollectionService::to().cancelCollection(QStringLiteral("2001"))));
  EXPECT_TRUE(await(CollectionService::to().cancelCollection(QStringLiteral("i_book_2_20240101120000"))));
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("4001"))));
  // Changes are sent in order without waiting: the last ones arriving show the imported book's were never sent.
  ASSERT_TRUE(waitForRequests("/portal/doCollect"));
  ASSERT_TRUE(waitForRequests("/portal/cancelCollection"));
  EXPECT_EQ(changes("/portal/doCollect"), std::vector<std::string>{"bookId=4001"});
  EXPECT_EQ(changes("/portal/cancelCollection"), std::vector<std::string>{"bookId=2001"});
  // The first change loaded 2001, 1001, 5003 and added the imported book. Taking off 2001 and the
  // imported one and adding 4001 leaves these three.
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"1001", "5003", "4001"}));
}

TEST_F(CollectionServiceTest, SignedOutNothingChangesAndATipSaysWhy) {
  using Op = QCoro::Task<bool> (CollectionService::*)(QString);
  // The casts give both methods one pointer type, so a single loop body covers adding and
  // removing.
  for (Op op : {Op(&CollectionService::doCollection), Op(&CollectionService::cancelCollection)}) {
    EXPECT_FALSE(await((CollectionService::to().*op)(QStringLiteral("2001"))));
    EXPECT_EQ(tipShown(), std::pair(QStringLiteral("未登录"), QStringLiteral("您需要先登录吆!")));
  }
  EXPECT_FALSE(await(CollectionService::to().prepareData()));
  EXPECT_TRUE(CollectionService::to().ids().isEmpty());
  EXPECT_TRUE(service.requests().empty());
  // Not even an empty list may be written while signed out.
  EXPECT_FALSE(StorageService::to().containsKey(QLatin1String(StorageKeys::kUserCollectsBookIds)));
}

TEST_F(CollectionServiceTest, AFailedShelfLoadChangesNothingAndIsTriedAgainByTheNextChange) {
  signIn();
  service.setFault("api0", "/portal/obtainUserCollectsBookIds", {sample::FaultKind::Status, 503});
  // Unlike the direct load, which throws, this reports the same failure as false, and so does a
  // change that needs the shelf.
  EXPECT_FALSE(await(CollectionService::to().prepareData()));
  EXPECT_FALSE(await(CollectionService::to().doCollection(QStringLiteral("2001"))));
  EXPECT_FALSE(CollectionService::to().isLoaded());
  EXPECT_TRUE(CollectionService::to().ids().isEmpty());
  service.clearFaults();
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("3001"))));
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "1001", "5003", "3001"}));
  // The failed preparation, the failed change and the change that succeeded asked once each.
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 3u);
}

TEST_F(CollectionServiceTest, TheNextAccountLoadsItsOwnShelf) {
  signIn();
  EXPECT_TRUE(await(CollectionService::to().prepareData()));
  await(UserService::to().onLogout());
  // Kept through the sign-out, as the shelf tab shows it until the next load.
  EXPECT_TRUE(CollectionService::to().ifContains(QStringLiteral("2001")));
  restart();
  // The phone picks the token and the id fills the profile, so both must belong to the same
  // account.
  signIn(sample::ids::kPoorMobile, QString::fromUtf8(sample::ids::kPoorUserId));
  EXPECT_FALSE(CollectionService::to().isLoaded());
  EXPECT_TRUE(await(CollectionService::to().doCollection(QStringLiteral("1001"))));
  // Nothing of the first account's 2001 and 5003 is left: the load replaces the list instead of
  // adding to it.
  EXPECT_EQ(CollectionService::to().ids(), QStringList{"1001"});
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 2u);
  // Stored for the second account, whose list it now is at the next start.
  restart();
  EXPECT_TRUE(CollectionService::to().isLoaded());
  EXPECT_EQ(CollectionService::to().ids(), QStringList{"1001"});
}

}  // namespace
