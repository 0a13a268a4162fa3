#include "common/utils/list/chapter_title_list.h"

#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "platform/scroll_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

using Rules = ChapterTitleListRules;
using Mark = ChapterTitleListRules::Mark;

TEST(ChapterTitleListRules, MarksAndPriceLines) {
  struct Case {
    std::optional<bool> downloaded;
    std::optional<qint64> lock;
    Mark mark;
  };
  for (Case c : {Case{std::nullopt, 1, Mark::none},
                 {std::nullopt, 2, Mark::owned},
                 {std::nullopt, 3, Mark::lock},
                 {std::nullopt, std::nullopt, Mark::lock},
                 {true, 1, Mark::cached},
                 {true, 3, Mark::cached},
                 {false, 2, Mark::owned}}) {
    ChapterInfo chapter{.lockIconStatus = c.lock, .downloaded = c.downloaded};
    EXPECT_EQ(Rules::mark(chapter), c.mark) << c.lock.value_or(-1);
  }
  struct Price {
    std::optional<qint64> ifFree;
    std::optional<Rules::PriceLine> line;
  };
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
  EXPECT_EQ(Rules::title(11, ChapterInfo{.chapterName = QStringLiteral("雨夜")}), QStringLiteral("12  雨夜"));
}

TEST(ChapterTitleListRules, RowsAndMoves) {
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
  const Case cases[] = {
      {0, 0, 35 * 80, true, std::nullopt},  // past the end: stays
      {0, 0, 20 * 80, true, 1600},
      {1, 1, 5 * 80, true, 2000},
      {1, 0, 5 * 80, true, 0},  // a new order goes to the top
      {1, 0, 5 * 80, false, std::nullopt},
      {0, 0, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    int shown = c.shown;
    EXPECT_EQ(Rules::moveAfterChange(c.order, shown, c.offset, c.attached, 2400), c.target) << c.offset;
    EXPECT_EQ(shown, c.order);
  }
}

QList<ChapterInfo> chapters(int n) {
  QList<ChapterInfo> list;
  for (int i = 0; i < n; ++i)
    list << ChapterInfo{.chapterId = QString::number(i), .chapterName = QStringLiteral("第%1章").arg(i + 1)};
  return list;
}

TEST(ChapterInfoWidget, CountsMovesAndTapsInEitherOrder) {
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  std::vector<int> tapped;
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, chapters(40), QStringLiteral("1"),
                          [&](int index) { tapped.push_back(index); });
  sheet.resize(375, 850);
  sheet.show();
  EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("数量:40"));
  ChapterTitleList* list = sheet.titleList();
  EXPECT_EQ(scroll.position(), list);
  EXPECT_DOUBLE_EQ(list->maxScrollExtent(), 40 * 80 - 800);

  controllor.jumpTo(20);
  EXPECT_DOUBLE_EQ(scroll.offset(), 1600);
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, 40));
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0], 20);

  controllor.setOrderBy(1);
  EXPECT_DOUBLE_EQ(scroll.offset(), 0) << "a new order shows its first row";
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, 40));
  EXPECT_EQ(tapped.back(), 39) << "the callback takes the index in the book";
  controllor.jumpTo(5);
  EXPECT_DOUBLE_EQ(scroll.offset(), 2000);
  controllor.setOrderBy(0);
  EXPECT_DOUBLE_EQ(scroll.offset(), 0);
}

TEST(ChapterInfoWidget, ABookWithoutChapters) {
  platform::ScrollController scroll;
  ChapterTitleListControllor controllor;
  ChapterInfoWidget sheet(&scroll, nullptr, &controllor, {}, QStringLiteral("1"), [](int) {});
  EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("数量:0"));
  EXPECT_EQ(sheet.titleList()->chapterAtPoint({10, 10}), -1);
}

}  // namespace
