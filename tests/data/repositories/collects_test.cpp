/*
 * Checks how the books on a reader's shelf become pages of cards. The tests store a shelf, add
 * imported books as database rows, then ask CollectionService::collects for a page and compare the
 * ids of its cards. Cards come from two places, the local database for imported books and the
 * sample service for the others, so the service's log is read as well to see what was asked. Shelf
 * and rows have to be in place before the page is requested.
 */
#include "common/services/collection_service.h"

#include "common/services/account_fixture.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"

#include <QTemporaryDir>

namespace {

using account_testing::AccountTest;
using testing_support::await;

class CollectsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void TearDown() override {
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }

  // The shelf as the signed-in user 10001 stored it, so no load is asked for.
  void shelfOf(const QStringList& ids) {
    // The shelf is stored as JSON text, such as ["2001","1001"], with its owner's id under a
    // second key. Both are written before signIn and restart, so that these find them in place.
    wire::Json json = wire::Json::array();
    for (const QString& id : ids) json.push_back(id.toStdString());
    await(StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIds),
                                         QString::fromStdString(json.dump())));
    await(
        StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner), QStringLiteral("10001")));
    signIn();
    restart();
  }

  static void imported(const QString& bookId) {
    await(DatabaseService::insert(LocalBook{.bookId = bookId,
                                            .bookName = QStringLiteral("导入的书"),
                                            .bookCover = QStringLiteral("/covers/x.png"),
                                            .bookType = QStringLiteral("2"),
                                            .turnWay = 1,
                                            .remote = 0}));
  }

  // A card without an id shows as a question mark, so it spoils the comparison instead of
  // vanishing from it.
  static QStringList idsOf(const ClassPageResponse& page) {
    QStringList ids;
    for (const ClassPage& card : page.list) ids << card.bookId.value_or(QStringLiteral("?"));
    return ids;
  }

  // Both ends are included: fillers(1, 3) gives 5001, 5002 and 5003.
  static QStringList fillers(int from, int to) {
    QStringList ids;
    for (int i = from; i <= to; ++i) ids << QString::number(5000 + i);
    return ids;
  }

  // Lives until after TearDown, so the database is closed before its folder is removed.
  QTemporaryDir dir;
};

TEST_F(CollectsTest, PagesAreCutTenIdsAtATime) {
  shelfOf(fillers(1, 25));
  struct Case {
    std::optional<qint64> pageNum;
    std::optional<qint64> pageSize;
    QStringList ids;
  };
  // A page holds ten ids whatever size is asked for: page 2 with size 20 gives 11 to 20. Of the 25
  // ids, page 3 gets the last five, and page 4 would start after 30, past the end.
  const Case cases[] = {
      {1, 10, fillers(1, 10)},
      {std::nullopt, std::nullopt, fillers(1, 10)},
      {2, 20, fillers(11, 20)},
      {3, 10, fillers(21, 25)},
      {4, 10, {}},
      {5, 10, {}},
      // Positions before the list's start are no page either.
      {0, 10, {}},
      {-1, 10, {}},
  };
  for (const Case& c : cases) {
    service.clearLog();
    const ClassPageResponse page =
        await(CollectionService::to().collects(CollectsRequest{.pageSize = c.pageSize, .pageNum = c.pageNum}));
    EXPECT_EQ(idsOf(page), c.ids) << c.pageNum.value_or(0);
    EXPECT_FALSE(page.title);
    // An empty page asks nobody.
    EXPECT_EQ(service.requestsTo("/portal/classPageByBookIds").size(), c.ids.isEmpty() ? 0u : 1u);
  }
  EXPECT_TRUE(service.requestsTo("/portal/obtainUserCollectsBookIds").empty());
}

TEST_F(CollectsTest, ImportedAndServiceCardsComeBackInShelfOrder) {
  const QString importedId = QStringLiteral("i_book_2_20240101120000");
  imported(importedId);
  imported(QStringLiteral("i_book_2_20240101130000"));  // not on the shelf
  shelfOf({QStringLiteral("2001"), importedId, QStringLiteral("1001"), QStringLiteral("i_book_4_gone"),
           QStringLiteral("9999")});
  const ClassPageResponse page = await(CollectionService::to().collects(CollectsRequest{.pageNum = 1}));
  // Ids whose books are gone have no card.
  EXPECT_EQ(idsOf(page), QStringList({"2001", importedId, "1001"}));
  EXPECT_EQ(page.list[1].title, QStringLiteral("导入的书"));
  const auto asked = service.requestsTo("/portal/classPageByBookIds");
  ASSERT_EQ(asked.size(), 1u);
  // Imported ids are left out of the request, even the one whose book is gone. 9999 is asked for
  // like any service book and gets no card.
  EXPECT_EQ(asked.front().query, "bookIds=2001&bookIds=1001&bookIds=9999");
}

TEST_F(CollectsTest, SignedOutOnlyImportedBooksHaveCards) {
  const QString importedId = QStringLiteral("i_book_2_20240101120000");
  imported(importedId);
  shelfOf({QStringLiteral("2001"), importedId});
  // The shelf still gives both ids after the sign-out, but a card for 2001 would need the service,
  // which is not asked.
  await(UserService::to().onLogout());
  const ClassPageResponse page = await(CollectionService::to().collects(CollectsRequest{}));
  EXPECT_EQ(idsOf(page), QStringList{importedId});
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(CollectsTest, AFailedRequestFailsTheWholePage) {
  const QString importedId = QStringLiteral("i_book_2_20240101120000");
  imported(importedId);
  shelfOf({QStringLiteral("2001"), importedId});
  // The imported book needs no network, yet the page is not returned with that card alone.
  service.setFault("api0", "/portal/classPageByBookIds", {sample::FaultKind::Status, 503});
  EXPECT_THROW(await(CollectionService::to().collects(CollectsRequest{})), HttpFailure);
}

TEST_F(CollectsTest, TheFirstPageAfterSignInLoadsTheShelfFirst) {
  signIn();
  const ClassPageResponse page = await(CollectionService::to().collects(CollectsRequest{}));
  EXPECT_EQ(idsOf(page), QStringList({"2001", "1001", "5003"}));
  EXPECT_EQ(service.requestsTo("/portal/obtainUserCollectsBookIds").size(), 1u);
}

}  // namespace
