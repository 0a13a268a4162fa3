// The chapter purchase sheet: its options, the batch range at the ends of the
// chapter list, the prices for members and others, and payments against the
// sample service with one request per press.

#include "canned.h"
#include "common/services/book_info_state.h"
#include "common/services/config_service.h"
#include "common/services/purchase_service.h"
#include "common/services/storage_service.h"
#include "data/entities/book_detail.h"
#include "pages/mine/store_fixture.h"
#include "pages/purchase/purchase_resources_widget.h"
#include "platform/system_ui.h"
#include "support/tips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// A book of `count` chapters; those in `owned` are bought, the others locked at 2 coins (1 for members).
BookDetailResponse detailOf(int count, QSet<int> owned = {}, QString status = QStringLiteral("0")) {
  // Every chapter starts with the same prices, so a total is the number of locked chapters times
  // 2, or times 1 for members. `owned` holds zero-based indexes, while the sheet's fields count
  // from one: index 4 is chapter 5, with id 904.
  BookDetailResponse detail;
  detail.bookId = QStringLiteral("9");
  detail.bookStatus = status;
  detail.price = 100;
  detail.vipPrice = 80;
  for (int i = 0; i < count; ++i) {
    ChapterInfo c;
    c.chapterId = QString::number(900 + i);
    c.price = 2;
    c.vipPrice = 1;
    c.lockIconStatus = owned.contains(i) ? ChapterLock::bought : ChapterLock::mustBeBought;
    detail.chapterInfos << c;
  }
  return detail;
}

// The same book as its shared state, which the sheet reads and marks.
std::shared_ptr<BookInfoState> book(int count, QSet<int> owned = {}, QString status = QStringLiteral("0")) {
  // All books built here keep id 9 unless a test changes it, so a later put concerns the same
  // cache key as an earlier one.
  return BookInfoCache::put(detailOf(count, std::move(owned), std::move(status)));
}

std::shared_ptr<BookInfoState> book(const BookDetailResponse& detail) { return BookInfoCache::put(detail); }

// Flattens the lock states to numbers so that a whole book compares in one line: 2 is bought, 3 is
// still to be bought, and a chapter without a state counts as 0.
QList<qint64> locksOf(const BookInfoState& state) {
  QList<qint64> locks;
  for (const ChapterInfo& c : state.book().chapterInfos)
    locks << static_cast<qint64>(c.lockIconStatus.value_or(ChapterLock{0}));
  return locks;
}

// The book's state reads its current chapter from the preferences.
class PurchaseOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::await(StorageService::init()); }
};

// The values are the purchase types: 1 for a single chapter, 4 for a batch, 2 for the whole book.
// Status "1" adds the last one. The order matters too, since the lists are compared element by
// element.
TEST_F(PurchaseOptionsTest, AFinishedBookOffersTheWholeBookToo) {
  QList<int> values;
  for (const GroupEntity& g : PurchaseOptions::createGroupEntity({book(3), 0})) values << g.value;
  EXPECT_EQ(values, QList<int>({1, 4}));
  values.clear();
  for (const GroupEntity& g : PurchaseOptions::createGroupEntity({book(3, {}, "1"), 0})) values << g.value;
  EXPECT_EQ(values, QList<int>({1, 4, 2}));
  EXPECT_EQ(PurchaseOptions::createGroupEntity({book(3), 1}).first().toString(),
            QStringLiteral("GroupEntity{value: 1, title: 购买单章, price: 2, vipPrice: 1, positions: null}"));
}

// Typed numbers are one-based and inclusive, while positions are a zero-based start and an
// exclusive end. "5" to "500" in 120 chapters becomes 4 to 120, which is 116 chapters; less the
// two owned ones, 114 at 2 coins make 228. A start of 0 or below is clipped to the first chapter,
// but a start past the last one or an end of 0 leaves no range.
TEST_F(PurchaseOptionsTest, TheBatchRangeIsCheckedAndClippedAtTheEndsOfTheChapterList) {
  const struct {
    QString start, end;
    std::optional<QList<qint64>> positions;  // none: invalid
    std::optional<qint64> price;
  } cases[] = {
      {"3", "2", std::nullopt, std::nullopt},
      {"5", "500", QList<qint64>{4, 120}, 116 * 2 - 2 * 2},  // chapters 5 and 6 (indexes) are owned
      {"0", "3", QList<qint64>{0, 3}, 6},
      {"-4", "1", QList<qint64>{0, 1}, 2},
      {"120", "120", QList<qint64>{119, 120}, 2},
      {"121", "130", std::nullopt, std::nullopt},
      {"6", "7", QList<qint64>{5, 7}, 0},
      {"", "5", std::nullopt, std::nullopt},
      {"2", "x", std::nullopt, std::nullopt},
      {"0", "0", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.start + " to " + c.end).toStdString());
    // Fresh options for each case, so no range carries over. The opened index 9 stays out of the
    // expected positions: a batch follows the typed numbers only.
    PurchaseOptions options({book(120, {5, 6}), 9});
    options.select(GroupEntity::batch);
    options.batchNumChange(c.start, c.end);
    const GroupEntity* batch = options.selectGroupEntity();
    EXPECT_EQ(batch->price, c.price);
    if (c.positions) {
      EXPECT_EQ(batch->positions, c.positions);
      // Each locked chapter costs 2 or 1, so the member total is half the plain one. Every case
      // with positions also has a price, which makes the dereference valid.
      EXPECT_EQ(batch->vipPrice, *c.price / 2);
    }
    // The amount is far above any total here, so only the range can refuse payment. A valid range
    // of owned chapters, "6" to "7", costs 0 and can't be paid either.
    EXPECT_EQ(options.canPay(1'000'000, false), c.price.has_value() && *c.price > 0);
  }
}

TEST_F(PurchaseOptionsTest, ABoughtRangeUnlocksItsLockedChaptersInTheSharedBook) {
  auto shared = book(10, {5});
  PurchaseOptions options({shared, 4});
  options.select(GroupEntity::batch);
  options.batchNumChange("5", "7");
  // Chapters 5 to 7 travel as [4,7], with the end exclusive. Id 904 belongs to index 4, which is
  // both the opened chapter and the first of the range.
  EXPECT_EQ(options.paymentRequest().toJson().dump(),
            R"({"type":"4","bookId":"9","itemId":"904","positions":[4,7],"itemIds":null})");
  // The spy must exist before the marking, or its signals would be missed. Only indexes 4 and 6
  // change state, hence two signals for a range of three.
  QSignalSpy changed(shared.get(), &BookInfoState::chapterChanged);
  options.markBought();
  EXPECT_EQ(locksOf(*shared), QList<qint64>({3, 3, 3, 3, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(changed.count(), 2) << "chapter 6 was owned already";

  // A later sheet for the same book, from the state the first one marked, prices only what
  // is still locked: chapters 8 to 10 of the range 5 to 10.
  PurchaseOptions next({BookInfoCache::find(QStringLiteral("9")), 7});
  next.select(GroupEntity::batch);
  next.batchNumChange("5", "10");
  EXPECT_EQ(next.selectGroupEntity()->price, 6);
  EXPECT_EQ(next.selectGroupEntity()->vipPrice, 3);
}

class PurchaseSheetTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn();
  }
  // Opens the sheet at a zero-based chapter index. The callback counts completed purchases in
  // `bought`, which lets a test tell success from refusal. The caller gets a plain pointer and
  // deletes nothing.
  PurchaseResourcesWidget* open(std::shared_ptr<BookInfoState> detail, int index) {
    auto* sheet = new PurchaseResourcesWidget(
        UserService::to(), PurchaseService::instance(), ConfigService::to(),
        BottomPopEvent::payLimiting(nullptr, {std::move(detail), index}), nullptr, [this] { ++bought; }, window.get());
    sheet->resize(375, 430);
    sheet->show();
    return sheet;
  }
  // Changes a copy of the profile and saves it whole, leaving the other fields as they were. Grade
  // "1" pays the plain price and "2" the member price. Tests check an open sheet right after this
  // call without waiting, so the sheet has to follow the save synchronously.
  void setProfile(qint64 balance, QString grade) {
    QvUser user = UserService::to().profile();
    user.balance = balance;
    user.grade = grade;
    UserService::to().saveProfile(user);
  }
  int bought = 0;
};

TEST_F(PurchaseSheetTest, TheSheetShowsPricesForMembersAndOthersAndFollowsTheBalance) {
  setProfile(5, "1");
  // Chapter 10 gets prices of its own, 8 and 6, so the labels can't pass by showing another
  // chapter's 2 and 1. A balance of 5 covers neither.
  BookDetailResponse detail = detailOf(20);
  detail.chapterInfos[9].price = 8;
  detail.chapterInfos[9].vipPrice = 6;
  PurchaseResourcesWidget* sheet = open(book(detail), 9);
  EXPECT_EQ(sheet->startField()->text(), QStringLiteral("10"));
  EXPECT_TRUE(sheet->endField()->text().isEmpty());
  EXPECT_EQ(sheet->priceLabel()->text(), QStringLiteral("需支付:8漫币"));
  EXPECT_TRUE(sheet->vipPriceLabel()->isVisibleTo(sheet));
  EXPECT_EQ(sheet->vipPriceLabel()->text(), QStringLiteral("会员需支付:6漫币"));
  EXPECT_TRUE(sheet->notEnoughLabel()->isVisibleTo(sheet));
  EXPECT_FALSE(sheet->payButton()->isEnabled());

  // A balance equal to the price is enough: 8 coins for 8.
  setProfile(8, "1");
  EXPECT_FALSE(sheet->notEnoughLabel()->isVisibleTo(sheet));
  EXPECT_TRUE(sheet->payButton()->isEnabled());
  EXPECT_EQ(sheet->balanceLabel()->text(), QStringLiteral("余额:8"));

  setProfile(8, "2");
  EXPECT_EQ(sheet->priceLabel()->text(), QStringLiteral("需支付:6漫币"));
  EXPECT_FALSE(sheet->vipPriceLabel()->isVisibleTo(sheet));

  // The end field is still empty, so the batch has no valid range: the label keeps its prefix
  // without an amount, and payment is off.
  sheet->select(GroupEntity::batch);
  EXPECT_EQ(sheet->priceLabel()->text(), QStringLiteral("需支付:"));
  EXPECT_FALSE(sheet->payButton()->isEnabled());
}

TEST_F(PurchaseSheetTest, BuyingARangeSendsOneRequestPerPressThenHandsOverAndUnlocksIt) {
  setProfile(1000, "1");
  // The sample comic: chapters 4 and 5 locked.
  BookDetailResponse comic = detailOf(5, {0, 1, 2});
  comic.bookId = QStringLiteral("1001");
  // Gives the chapters ids 100101 to 100105 in place of the 900 series.
  for (int i = 0; i < 5; ++i) comic.chapterInfos[i].chapterId = QStringLiteral("10010%1").arg(i + 1);
  const std::shared_ptr<BookInfoState> detail = book(comic);
  PurchaseResourcesWidget* sheet = open(detail, 3);
  // The click alone has to switch the sheet from the single chapter to the batch; the start field
  // already holds 4 from the opened index 3.
  QTest::mouseClick(sheet->endField(), Qt::LeftButton);
  sheet->endField()->setText(QStringLiteral("5"));
  EXPECT_EQ(sheet->options().selected(), GroupEntity::batch);
  ASSERT_TRUE(sheet->payButton()->isEnabled());
  // Both calls run before the event loop can deliver an answer, so the second one meets a payment
  // in progress. Calling pay() directly also goes past the button, so the guard has to be in pay()
  // itself.
  auto first = sheet->pay();
  auto second = sheet->pay();
  EXPECT_TRUE(sheet->isPaying());
  ASSERT_TRUE(spinUntil([&] { return bought == 1; }));
  // Both tasks are finished before the counts are read, so a second request could not slip in
  // afterwards unnoticed.
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(service.requestsTo("/portal/payment").size(), 1u);
  EXPECT_EQ(locksOf(*detail), QList<qint64>({2, 2, 2, 2, 2}));
  EXPECT_EQ(platform::SystemUi::instance().bars(), platform::SystemBars::none);
  EXPECT_TRUE(waitForRequests("/portal/getUserInfo"));
}

TEST_F(PurchaseSheetTest, ARefusedPaymentShowsTheServersMessageAndKeepsTheSheet) {
  setProfile(1000, "1");
  // The envelope reports success with 200 and the refusal sits in the result field, so the sheet
  // has to look at both. The enabled button afterwards shows that the paying state was left and
  // another try is possible.
  service.setAnswer("/portal/payment", sample::canned::envelope(200, R"({"result":"2"})"));
  PurchaseResourcesWidget* sheet = open(book(3), 0);
  await(sheet->pay());
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("支付失败了"), QString()));
  EXPECT_EQ(bought, 0);
  EXPECT_TRUE(sheet->payButton()->isEnabled());
}

}  // namespace
