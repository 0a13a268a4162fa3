// "/download" over the book's shared state, offscreen against the sample service:
// a purchase in the bar and a download that ends or is deleted change the marks
// that the details page and the readers read, not a copy of the page's own.

#include "canned.h"
#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/services/user_service.h"
#include "download_fixture.h"
#include "offline_books.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/download_select_page.h"
#include "support/settle_requests.h"

#include <QPushButton>
#include <QSignalSpy>

namespace download_testing {
namespace {

// Chapters c0, c1 bought; c2, c3 locked at 10 coins.
BookDetailResponse sharedBook() { return offline_testing::bookOf(4, 100); }

class DownloadSharedBookTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& users = platform::Services::put(std::make_unique<UserService>());
    users.saveProfile(QvUser{.userId = "u1", .balance = 100, .grade = "1"});
    platform::Services::put(std::make_unique<DetailsService>());
    await(DownloadCtrl::getInstance().start());
    // The details page has put the book in the cache before it opens "/download".
    state = BookInfoCache::put(sharedBook());
    controller = std::make_unique<DownloadController>(PurchaseService::instance(),
                                                      [](const QString&) { return std::optional<double>(100.0); });
    QVariantMap arguments;
    // The route carries a copy; the page must still work on the shared one.
    arguments.insert(QStringLiteral("book"), QVariant::fromValue(sharedBook()));
    controller->analysisArguments(arguments);
    QSignalSpy updated(controller.get(), &DownloadController::updated);
    page = std::make_unique<DownloadSelectPage>(controller.get(), users, PurchaseService::instance());
    page->resize(375, 812);
    ASSERT_TRUE(updated.count() > 0 || updated.wait(30000));
  }
  void TearDown() override {
    ASSERT_TRUE(spinUntil([] { return !DownloadCtrl::getInstance().center().isRunning(); }));
    testing_support::settleRequests();
    page.reset();
    controller.reset();
    BookInfoCache::remove(QStringLiteral("b1"));
    state.reset();
    EngineTest::TearDown();
  }
  ChapterLock sharedLock(int index) const {
    return BookInfoCache::find(QStringLiteral("b1"))
        ->book()
        .chapterInfos[index]
        .lockIconStatus.value_or(ChapterLock{0});
  }
  bool sharedDownloaded(int index) const {
    return BookInfoCache::find(QStringLiteral("b1"))->book().chapterInfos[index].downloaded.value_or(false);
  }

  std::shared_ptr<BookInfoState> state;
  std::unique_ptr<DownloadController> controller;
  std::unique_ptr<DownloadSelectPage> page;
};

TEST_F(DownloadSharedBookTest, APurchaseUnlocksTheBoughtChaptersOnTheSharedBookAndTheTiles) {
  struct Case {
    QList<int> tapped;
    QString action;
    QList<qint64> locks;  // of the shared book afterwards
  };
  const std::vector<Case> cases = {
      {{2}, "按章购买", {2, 2, 2, 3}},  // only the chosen chapter
      {{3}, "按章购买", {2, 2, 2, 2}},
  };
  service.setAnswer("/portal/payment", sample::canned::envelope(200, R"({"result":"0"})"));
  EXPECT_EQ(controller->state(), state);
  for (const Case& c : cases) {
    QSignalSpy changed(state.get(), &BookInfoState::chapterChanged);
    for (int index : c.tapped) page->tapEntry(index);
    ASSERT_EQ(page->bar()->rightAction()->text(), c.action);
    QStringList ids;
    for (int index : c.tapped) ids << QStringLiteral("c%1").arg(index);
    await(page->bar()->pay(PaymentType::chosenChapters, ids));
    QList<qint64> locks;
    for (const ChapterInfo& chapter : state->book().chapterInfos)
      locks << static_cast<qint64>(chapter.lockIconStatus.value_or(ChapterLock{0}));
    EXPECT_EQ(locks, c.locks);
    EXPECT_EQ(changed.count(), c.tapped.size());
    // The tiles follow the shared book: no lock mark but the download the purchase queued,
    // and the bar has nothing left to buy.
    for (int index : c.tapped) {
      ASSERT_TRUE(controller->entries()[index].local) << index;
      EXPECT_NE(DownloadSelectItem::markOf(controller->entries()[index]), QStringLiteral("lock"));
      EXPECT_FALSE(controller->entries()[index].selected);
    }
  }
  page->tapEntry(2);
  EXPECT_EQ(page->bar()->rightAction()->text(), QStringLiteral("下载"));
}

TEST_F(DownloadSharedBookTest, APaymentLostInTransportTakesTheLocksOfTheReloadedBook) {
  // The coins went: the service's book has c2 bought now.
  nlohmann::json chapters = nlohmann::json::array();
  for (int i = 0; i < 4; ++i)
    chapters.push_back({{"bookId", "b1"},
                        {"chapterId", "c" + std::to_string(i)},
                        {"sort", i + 1},
                        {"lockIconStatus", i == 3 ? 3 : 2},
                        {"price", 10}});
  const nlohmann::json book = {{"bookId", "b1"}, {"title", "书"}, {"bookType", "1"}, {"chapterInfos", chapters}};
  service.setAnswer("/portal/bookDetail", sample::canned::envelope(200, book.dump()));
  service.setFault("api0", "/portal/payment", {sample::FaultKind::Reset, 0});
  page->tapEntry(2);
  await(page->bar()->pay(PaymentType::chosenChapters, {QStringLiteral("c2")}));
  ASSERT_TRUE(spinUntil([&] { return controller->entries()[2].chapter.lockIconStatus == ChapterLock::bought; }));
  // The page now follows the book the cache holds, which the details page adopts too.
  EXPECT_EQ(controller->state(), BookInfoCache::find(QStringLiteral("b1")));
  EXPECT_EQ(sharedLock(2), ChapterLock::bought);
  EXPECT_EQ(controller->entries()[3].chapter.lockIconStatus, ChapterLock::mustBeBought);
}

TEST_F(DownloadSharedBookTest, ADownloadThatEndsMarksTheSharedChapterDownloadedAndADeleteTakesTheMarkAway) {
  answerFiles({{"1.bin", 3000}});
  // The engine reloads the finished book into the cache: the service knows it.
  nlohmann::json chapters = nlohmann::json::array();
  for (int i = 0; i < 4; ++i)
    chapters.push_back({{"bookId", "b1"}, {"chapterId", "c" + std::to_string(i)}, {"sort", i + 1}});
  service.setAnswer("/portal/bookDetail",
                    sample::canned::envelope(200, nlohmann::json{{"bookId", "b1"}, {"chapterInfos", chapters}}.dump()));
  page->tapEntry(0);
  ASSERT_EQ(page->bar()->rightAction()->text(), QStringLiteral("下载"));
  page->bar()->rightAction()->click();
  // Marked at once on the state the details page holds, before any reload of the book.
  ASSERT_TRUE(spinUntil([&] { return state->book().chapterInfos[0].downloaded == true; }));
  EXPECT_FALSE(state->book().chapterInfos[1].downloaded.value_or(false));
  ASSERT_TRUE(spinUntil([] { return !DownloadCtrl::getInstance().center().isRunning(); }));
  EXPECT_EQ(DownloadSelectItem::markOf(controller->entries()[0]), QStringLiteral("done"));

  // Whichever state the cache holds now, the reloaded one or the first, loses the mark.
  testing_support::settleRequests();
  ASSERT_TRUE(BookInfoCache::find(QStringLiteral("b1")));
  EXPECT_TRUE(sharedDownloaded(0));
  await(DownloadCtrl::getInstance().deleteChapter(QStringLiteral("b1"), QStringLiteral("c0")));
  EXPECT_FALSE(sharedDownloaded(0));
}

}  // namespace
}  // namespace download_testing
