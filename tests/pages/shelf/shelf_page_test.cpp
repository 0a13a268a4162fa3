/*
 * Checks the shelf page against the sample service, first signed out and then with two collected
 * books. Signed out, the page must settle on the empty face without asking for cards. After
 * sign-in the collection service supplies the ids, and the page's refresher must hold the matching
 * cards in the same order.
 */
#include "pages/shelf/shelf_page.h"

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/services/account_fixture.h"
#include "common/services/collection_service.h"
#include "common/services/user_service.h"
#include "common/widgets/network_image_loader.h"
#include "support/rendering.h"

namespace {

using testing_support::await;
using testing_support::spinUntil;

class ShelfPageTest : public account_testing::AccountDatabaseTest {};

TEST_F(ShelfPageTest, ShowsTheCollectedBooksInShelfOrderAndTheEmptyFaceSignedOut) {
  // Signed out, the service's books are left out: nothing to show, no card request.
  {
    // Lives in its own block, so it is gone before sign-in and cannot react to it.
    ShelfPage page(CollectionService::to(), UserService::to());
    page.resize(375, 812);
    ASSERT_TRUE(spinUntil([&] { return page.pullRefresherOrdinaryController()->viewState() != ViewState::loading; }));
    EXPECT_EQ(page.pullRefresherOrdinaryController()->viewState(), ViewState::empty);
    EXPECT_TRUE(service.requestsTo("/portal/classPageByBookIds").empty());
  }
  signIn();
  await(CollectionService::to().doCollection(QString::fromLatin1(sample::ids::kNovelBook)));
  await(CollectionService::to().doCollection(QString::fromLatin1(sample::ids::kComicBook)));
  ShelfPage page(CollectionService::to(), UserService::to());
  page.resize(375, 812);
  page.show();
  ASSERT_TRUE(spinUntil([&] { return page.pullRefresherOrdinaryController()->viewState() == ViewState::content; }));
  QStringList ids;
  for (const ClassPage& card : page.pullRefresherOrdinaryController()->items()->list()) ids << card.bookId.value_or("");
  // mid(0, 10) takes at most ten ids, so this two-book shelf is compared whole.
  EXPECT_EQ(ids, CollectionService::to().ids().mid(0, 10));
  // Covers must have loaded before the picture is taken.
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
  testing_support::saveShot(&page, QStringLiteral("shelf"));
}

}  // namespace
