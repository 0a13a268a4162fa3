// The comic modes' controllers without a window: the monitor of the vertical
// list, the page percent and the page a percent names.

#include <gtest/gtest.h>

#include <QWidget>

#include "common/utils/list/monitor_viewport.h"
#include "pages/comic/controller/page_comic_controller.h"

namespace {

TEST(ComicPagePercent, FiniteForEveryChapterSize) {
  const std::tuple<int, int, int, double> cases[] = {
      {3, 0, 5, 75},     // the fourth of four images and the tile
      {7, 4, 5, 75},     // the same in a chapter that starts at 4
      {4, 4, 1, 0},      // one entry: nothing to divide by, its start
      {0, 0, 0, 0},      // nothing at all
      {10, 0, 11, 100},  // the last of eleven
  };
  for (const auto& [page, start, count, percent] : cases)
    EXPECT_DOUBLE_EQ(PageComicController::pagePercent(page, start, count), percent) << page << "/" << count;
}

TEST(ComicPagePercent, APercentNamesAPageWithinTheLoadedOnes) {
  const std::tuple<int, double, int> cases[] = {{5, 75, 3},  {11, 100, 10}, {11, 0, 0},
                                                {4, 250, 3}, {4, -5, 0},    {0, 50, 0}};
  for (const auto& [pages, percent, page] : cases) EXPECT_EQ(JumpComicPage::targetPage(pages, percent), page);
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(375, 812);
    window.show();
  }
  QWidget* entry(int top, int height) {
    auto* w = new QWidget(&window);
    w->setGeometry(0, top, 375, height);
    w->show();
    return w;
  }
  QWidget window;
  MonitorViewport monitor;
};

TEST_F(MonitorTest, TheEntryThatShowsMostWinsAndTheFirstPutWinsATie) {
  monitor.put(0, {0, entry(-100, 102), 0, false});  // 2 px at the top: not visible
  monitor.put(1, {1, entry(2, 300), 0, false});     // 300 shown
  monitor.put(2, {2, entry(302, 300), 0, false});   // 300 shown, put later
  monitor.put(3, {3, entry(900, 300), 1, false});   // below the view
  const auto best = monitor.monitorViewport(812);
  ASSERT_TRUE(best.has_value());
  EXPECT_EQ(best->listIndex, 1);
}

TEST_F(MonitorTest, UnmountedEntriesAreForgottenAndChapterEndsStay) {
  QWidget* last = entry(100, 400);
  monitor.put(5, {5, last, 2, true});
  monitor.put(6, {6, entry(520, 200), 3, false});
  monitor.monitorChapterIntervalPosition(1000);
  ASSERT_TRUE(monitor.findMonitorChapterStartPosition(2).has_value());
  EXPECT_DOUBLE_EQ(monitor.findMonitorChapterStartPosition(2)->offset, 1000 + 100 + 400 + 80);
  monitor.monitorChapterIntervalPosition(5000);  // the first record of a chapter stays
  EXPECT_DOUBLE_EQ(monitor.findMonitorChapterStartPosition(2)->offset, 1580);
  EXPECT_FALSE(monitor.findMonitorChapterStartPosition(3).has_value());
  delete last;
  const auto best = monitor.monitorViewport(812);
  ASSERT_TRUE(best.has_value());
  EXPECT_EQ(best->listIndex, 6);
  monitor.clear();
  EXPECT_TRUE(monitor.isEmpty());
  EXPECT_FALSE(monitor.findMonitorChapterStartPosition(2).has_value());
}

}  // namespace
