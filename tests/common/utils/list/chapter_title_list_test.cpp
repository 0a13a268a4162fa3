/*
 * Tests a book's chapter list from its rules up to the drawn sheet. The rules are called as plain
 * functions: which mark and price line a chapter gets, which chapter a row shows, and where the
 * list scrolls after a change. The widget tests put a book into the shared cache, build a
 * ChapterInfoWidget on the state they get back, and drive it through the controllor, through mouse
 * presses and through changes to that state. Their fixture sets up the storage before a book's
 * state is made.
 */
#include "common/utils/list/chapter_title_list.h"

#include "common/services/book_info_state.h"
#include "common/services/storage_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rules = ChapterTitleListRules;
using Mark = ChapterTitleListRules::Mark;

TEST(ChapterTitleListRules, MarksAndPriceLines) {
  struct Case {
    std::optional<bool> downloaded;
    std::optional<ChapterLock> lock;
    Mark mark;
  };
  // A finished download wins over the lock; false or unset leaves the choice to the lock. An unset
  // lock counts as locked, so missing data does not make a chapter look free.
  for (Case c : {Case{std::nullopt, ChapterLock::none, Mark::none},
                 {std::nullopt, ChapterLock::bought, Mark::owned},
                 {std::nullopt, ChapterLock::mustBeBought, Mark::lock},
                 {std::nullopt, std::nullopt, Mark::lock},
                 {true, ChapterLock::none, Mark::cached},
                 {true, ChapterLock::mustBeBought, Mark::cached},
                 {false, ChapterLock::bought, Mark::owned}}) {
    ChapterInfo chapter{.lockIconStatus = c.lock, .downloaded = c.downloaded};
    EXPECT_EQ(Rules::mark(chapter), c.mark) << static_cast<qint64>(c.lock.value_or(ChapterLock{-1}));
  }
  struct Price {
    std::optional<qint64> ifFree;
    std::optional<Rules::PriceLine> line;
  };
  // Unset and 0 both mean free without a second line, while 3 gives no price line at all. With a
  // vipPrice of 0, kind 2 shows 免费 in place of a number. The blank after the colon belongs to kind
  // 1 only.
  const Price prices[] = {
      {std::nullopt, Rules::PriceLine{QStringLiteral("免费"), QString()}},
      {0, Rules::PriceLine{QStringLiteral("免费"), QString()}},
      {1, Rules::PriceLine{QStringLiteral("vip免费"), QStringLiteral("普通价格: 30漫币")}},
      {2, Rules::PriceLine{QStringLiteral("vip价格:免费"), QStringLiteral("普通价格:30漫币")}},
      {3, std::nullopt},
  };
  for (const Price& p : prices) {
    ChapterInfo chapter{.ifFree = p.ifFree, .price = 30, .vipPrice = 0};
    EXPECT_EQ(Rules::priceLine(chapter), p.line) << p.ifFree.value_or(-1);
  }
  // The index counts from 0 and the shown number from 1, so 11 becomes 12, followed by two blanks.
  EXPECT_EQ(Rules::title(11, ChapterInfo{.chapterName = QStringLiteral("雨夜")}), QStringLiteral("12  雨夜"));
}

TEST(ChapterTitleListRules, RowsAndMoves) {
  // Order 1 counts from the end: row 0 of 40 is chapter 39 and row 39 is chapter 0. The same step
  // therefore leads from a row to its chapter and back.
  EXPECT_EQ(Rules::chapterAt(0, 40, 0), 0);
  EXPECT_EQ(Rules::chapterAt(0, 40, 1), 39);
  EXPECT_EQ(Rules::chapterAt(39, 40, 1), 0);
  // 40 rows of 80 in a viewport of 800: the maximum extent is 2400.
  struct Case {
    int order;
    int shown;
    double offset;
    bool attached;
    std::optional<double> target;
  };
  // An unchanged order moves to the wanted offset, measured from the far end in order 1: 2400 - 5
  // * 80 = 2000. 35 * 80 = 2800 lies beyond the maximum of 2400, so the list stays. A list that is
  // not attached has nothing to move.
  const Case cases[] = {
      {0, 0, 35 * 80, true, std::nullopt},  // past the end: stays
      {0, 0, 20 * 80, true, 1600},
      {1, 1, 5 * 80, true, 2000},
      {1, 0, 5 * 80, true, 0},  // a new order goes to the top
      {1, 0, 5 * 80, false, std::nullopt},
      {0, 0, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // A copy, because moveAfterChange writes to it: `shown` takes the wanted order even when there
    // is no move. Otherwise the next call would still see a new order and go to the top again.
    int shown = c.shown;
    EXPECT_EQ(Rules::moveAfterChange(c.order, shown, c.offset, c.attached, 2400), c.target) << c.offset;
    EXPECT_EQ(shown, c.order);
  }
}

// A book of `n` chapters as its shared state.
std::shared_ptr<BookInfoState> chapters(int n) {
  BookDetailResponse book{.bookId = QStringLiteral("1")};
  for (int i = 0; i < n; ++i)
    book.chapterInfos << ChapterInfo{.chapterId = QString::number(i),
                                     .chapterName = QStringLiteral("第%1章").arg(i + 1)};
  return BookInfoCache::put(book);
}

// The book's state reads its current chapter from the preferences.
class ChapterInfoWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::await(StorageService::init()); }
};

TEST_F(ChapterInfoWidgetTest, CountsMovesAndTapsInEitherOrder) {
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  std::vector<int> tapped;
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, chapters(40), [&](int index) { tapped.push_back(index); });
  // At this height the list itself gets 800, which the expected extent of 3200 - 800 = 2400 relies
  // on.
  sheet.resize(375, 850);
  sheet.show();
  EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("数量:40"));
  ChapterTitleList* list = sheet.titleList();
  // The list attaches itself to the controller, so scroll.offset() below reads the list's own
  // position.
  EXPECT_EQ(scroll.position(), list);
  EXPECT_DOUBLE_EQ(list->maxScrollExtent(), 40 * 80 - 800);

  // 20 * 80 = 1600 brings chapter 20 to the top row, and the press at y 40 lands in the middle of
  // that row.
  controllor.jumpTo(20);
  EXPECT_DOUBLE_EQ(scroll.offset(), 1600);
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, 40));
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0], 20);

  controllor.setOrderBy(1);
  EXPECT_DOUBLE_EQ(scroll.offset(), 0) << "a new order shows its first row";
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, 40));
  EXPECT_EQ(tapped.back(), 39) << "the callback takes the index in the book";
  // In the reversed order chapter 5 is row 34. At offset 2000 the rows 25 to 34 are visible, so it
  // is the last one in view.
  controllor.jumpTo(5);
  EXPECT_DOUBLE_EQ(scroll.offset(), 2000);
  controllor.setOrderBy(0);
  EXPECT_DOUBLE_EQ(scroll.offset(), 0);
}

TEST_F(ChapterInfoWidgetTest, ABookWithoutChapters) {
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, chapters(0), [](int) {});
  EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("数量:0"));
  // Without rows a point has no chapter, and -1 says so rather than a usable index.
  EXPECT_EQ(sheet.titleList()->chapterAtPoint({10, 10}), -1);
}

// The sheet shows the book's state as it is now: a purchase or a reload made elsewhere while it
// is open redraws its rows and its count.
TEST_F(ChapterInfoWidgetTest, FollowsTheBooksStateWhileOpen) {
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  const std::shared_ptr<BookInfoState> book = chapters(3);
  book->updateChapter(1, [](ChapterInfo& c) { c.lockIconStatus = ChapterLock::mustBeBought; });
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, book, [](int) {});
  sheet.resize(375, 400);
  sheet.show();
  ChapterTitleList* list = sheet.titleList();
  // Row 1 covers y 80 to 160 while the list is at its top; this is the chapter whose lock changes
  // below.
  const QRect row(0, int(ChapterTitleList::kItemExtent), list->width(), int(ChapterTitleList::kItemExtent));
  const QImage locked = list->grab(row).toImage();
  EXPECT_EQ(Rules::mark(list->list()[1]), Mark::lock);

  book->updateChapter(1, [](ChapterInfo& c) { c.lockIconStatus = ChapterLock::bought; });
  // The list's data follows the change at once, before the event loop turns; the picture is
  // compared after it has.
  EXPECT_EQ(Rules::mark(list->list()[1]), Mark::owned);
  QCoreApplication::processEvents();
  EXPECT_NE(list->grab(row).toImage(), locked) << "the row is drawn again with its new mark";

  BookDetailResponse more = book->book();
  more.chapterInfos << ChapterInfo{.chapterId = QStringLiteral("3")};
  // The longer book has the same id, so putting it in the cache reaches the open sheet through the
  // state it already holds.
  BookInfoCache::put(more);
  EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("数量:4"));
  // Four rows take 320, which fits into the list's height, so the extent stops at 0 instead of
  // going negative.
  EXPECT_DOUBLE_EQ(list->maxScrollExtent(), 0);
  // y is 3 * 80 + 10 = 250, which falls in row 3, the chapter just added.
  EXPECT_EQ(list->chapterAtPoint({10, 3 * ChapterTitleList::kItemExtent + 10}), 3);
}

}  // namespace

namespace {

// Each row's tile shows the book's cover (an imported book's cover file here), not an empty box.
TEST_F(ChapterInfoWidgetTest, TheTilesShowTheBooksCover) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString coverFile = folder.filePath(QStringLiteral("cover.png"));
  QImage blue(120, 160, QImage::Format_RGB32);
  // One flat colour stays the same however the cover is scaled or cropped to the tile, and PNG
  // keeps it without loss, so the pixel can be compared exactly.
  blue.fill(QColor(0x20, 0x40, 0xC0));
  ASSERT_TRUE(blue.save(coverFile));
  BookDetailResponse book{.bookId = QStringLiteral("i_book_7"), .bookCover = coverFile};
  book.chapterInfos << ChapterInfo{
      .chapterId = QStringLiteral("1"), .chapterName = QStringLiteral("第1章"), .lockIconStatus = ChapterLock::none};
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, BookInfoCache::put(book), [](int) {});
  sheet.resize(375, 400);
  sheet.show();
  ChapterTitleList* list = sheet.titleList();
  // The cover has to be there right after show(), without a turn of the event loop.
  ASSERT_FALSE(list->cover().isNull());
  // The grabbed picture is in device pixels, so the point below is multiplied by the ratio; on a
  // screen with ratio 2 it would otherwise miss the middle of the tile.
  const QImage row = list->grab(QRect(0, 0, list->width(), int(ChapterTitleList::kItemExtent))).toImage();
  // The middle of the first tile (8 in from the row's edge, the row 8 in from the list's).
  const QColor middle = row.pixelColor(QPoint(16 + ChapterTitleList::kTile / 2, 20) * row.devicePixelRatio());
  EXPECT_EQ(middle, QColor(0x20, 0x40, 0xC0));
}

}  // namespace
