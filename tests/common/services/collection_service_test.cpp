#include "common/services/collection_service.h"

#include "account_fixture.h"
#include "canned.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class CollectionServiceTest : public AccountTest {
 protected:
  static void storeShelf(const char* idsJson, std::optional<QString> owner) {
    StorageService& storage = StorageService::to();
    await(storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIds), QString::fromUtf8(idsJson)));
    if (owner) await(storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner), *owner));
  }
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
    StorageService::to().remove(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner));
    storeShelf(c.stored, c.owner);
    storeProfile(c.signedIn);
    if (!c.signedIn) await(UserService::to().onLogout());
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
  EXPECT_THROW(await(CollectionService::to().obtainUserCollectsBookIds()), HttpFailure);
  EXPECT_FALSE(CollectionService::to().isLoaded());
  service.clearFaults();
  await(CollectionService::to().obtainUserCollectsBookIds());
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_EQ(CollectionService::to().ids(), QStringList({"2001", "1001", "5003"}));
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 2u);
  restart();
  EXPECT_TRUE(CollectionService::to().isLoaded());  // stored for this account

  // The next sign-in loads again; an answer without data is an empty shelf.
  await(UserService::to().onLogout());
  signIn();
  service.setAnswer("/portal/obtainUserCollectsBookIds", sample::canned::noData());
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_TRUE(CollectionService::to().isLoaded());
  EXPECT_TRUE(CollectionService::to().ids().isEmpty());
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 3u);
}

}  // namespace
