// Spending coins through the one purchase service against the sample service: one
// purchase of a thing in flight at a time, and after an answer that never came the
// balance and the book's locks read again before the purchase is over.

#include "common/services/purchase_service.h"
#include "common/services/account_fixture.h"
#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "data/repositories/book_repository.h"
#include "support/tips.h"

namespace {

using testing_support::await;

// Builds the request for buying one chapter. The book id is what the in-flight check goes by, as
// the range request in the first test shows.
PaymentRequest chapter(const char* bookId, const char* chapterId) {
  return {.type = PaymentType::chapter, .itemId = QString::fromUtf8(chapterId), .bookId = QString::fromUtf8(bookId)};
}

// The book details go through the interface cache, hence the database.
class PurchaseServiceTest : public account_testing::AccountDatabaseTest {
 protected:
  void putServices() override {
    AccountDatabaseTest::putServices();
    platform::Services::put(std::make_unique<DetailsService>());
  }
  std::size_t payments() const { return service.requestsTo("/portal/payment").size(); }
  // Reads the balance on the service's side, not the profile the client holds, so a test can
  // compare the two.
  int balance() {
    return service.catalogue().with([](sample::CatalogueData& d) { return d.userById(sample::ids::kUserId)->balance; });
  }
};

TEST_F(PurchaseServiceTest, APurchaseOfABookUnderWaySendsNoSecondOneForItButOthersGoOn) {
  signIn();
  PurchaseService& purchases = PurchaseService::instance();
  // Held payments get no answer until the faults are cleared, which keeps the first purchase in
  // flight while the others are tried.
  service.setApiFault("/portal/payment", {sample::FaultKind::Hold});
  QCoro::Task<PurchaseService::Result> novel = purchases.payment(chapter("2001", "200104"));
  EXPECT_TRUE(purchases.inFlight(PurchaseService::bookKey(QStringLiteral("2001"))));
  // A different type of purchase with no item id, but for the same book. It must still be refused,
  // since the key is made from the book alone.
  PaymentRequest range{.type = PaymentType::range, .bookId = QStringLiteral("2001"), .positions = QList<qint64>{3, 5}};
  bool reserved = false;
  // The callback is the preparation that runs before a payment is sent. The co_return makes the
  // lambda a coroutine, and the flag records whether it was ever entered.
  const PurchaseService::Result again = await(purchases.payment(range, [&]() -> QCoro::Task<> {
    reserved = true;
    co_return;
  }));
  EXPECT_EQ(again.outcome, PurchaseService::Outcome::busy);
  EXPECT_FALSE(reserved) << "nothing is prepared for a purchase that is not sent";
  QCoro::Task<PurchaseService::Result> comic = purchases.payment(chapter("1001", "100104"));
  // Two requests have to arrive, one for 2001 and one for 1001. The refused range purchase adds
  // none, which the later count of 2 confirms.
  ASSERT_TRUE(waitForRequests("/portal/payment", 2));
  service.clearFaults();

  EXPECT_EQ(await(std::move(novel)).outcome, PurchaseService::Outcome::bought);
  EXPECT_EQ(await(std::move(comic)).outcome, PurchaseService::Outcome::bought);
  EXPECT_EQ(payments(), 2u);
  EXPECT_FALSE(purchases.inFlight(PurchaseService::bookKey(QStringLiteral("2001"))));
  EXPECT_EQ(await(purchases.payment(range)).outcome, PurchaseService::Outcome::bought) << "over: it may go again";
  EXPECT_EQ(payments(), 3u);
}

TEST_F(PurchaseServiceTest, ALostAnswerReadsTheBalanceAndTheLocksAgainBeforeThePurchaseIsOver) {
  signIn();
  // Holding the shared state lets the test see the locks change in the very object that an open
  // page would be using.
  const std::shared_ptr<BookInfoState> held =
      BookInfoCache::put(await(BookRepository::remoteBookDetailFuture(QStringLiteral("2001"))).data);
  // Chapter 200104 is at index 3. It has to start out locked, or the final check would prove
  // nothing.
  ASSERT_EQ(held->book().chapterInfos[3].lockIconStatus, ChapterLock::mustBeBought);
  PurchaseService& purchases = PurchaseService::instance();
  service.setApiFault("/portal/payment", {sample::FaultKind::Cut, 0});
  // Holding the profile read stops the purchase between the lost answer and its end, so that the
  // state in between can be observed.
  service.setApiFault("/portal/getUserInfo", {sample::FaultKind::Hold});
  // Signing in may have asked for the profile already: the read after the loss is the next one.
  const std::size_t profileReads = service.requestsTo("/portal/getUserInfo").size();
  QCoro::Task<PurchaseService::Result> lost = purchases.payment(chapter("2001", "200104"));
  ASSERT_TRUE(waitForRequests("/portal/getUserInfo", profileReads + 1));
  EXPECT_EQ(testing_support::latestTip(window.get()),
            std::pair(QStringLiteral("提示"), QStringLiteral("支付结果未知，正在刷新余额与章节")));
  EXPECT_TRUE(purchases.inFlight(PurchaseService::bookKey(QStringLiteral("2001"))))
      << "in flight until the server's state is read";
  EXPECT_EQ(await(purchases.payment(chapter("2001", "200104"))).outcome, PurchaseService::Outcome::busy);

  service.clearFaults();
  // The outcome stays unknown even though the fresh data shows the chapter bought; the payment is
  // not sent a second time.
  EXPECT_EQ(await(std::move(lost)).outcome, PurchaseService::Outcome::unknown);
  EXPECT_EQ(payments(), 1u);
  EXPECT_EQ(balance(), 500 - 20) << "the service took the payment";
  // The service went from 500 to 480, and the client learns of it through the profile read, since
  // the payment's own answer was lost.
  EXPECT_EQ(UserService::to().profile().balance, balance());
  EXPECT_EQ(held->book().chapterInfos[3].lockIconStatus, ChapterLock::bought);
}

}  // namespace
