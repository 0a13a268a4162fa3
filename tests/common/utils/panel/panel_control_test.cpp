/*
 * Feeds the control panel hand-made presses and releases and checks what comes of them: the panel
 * is toggled or hidden, the text steps by a share of the height, or nothing happens. Those tests
 * put a recording jump in the panel's `jump`. The paged jump runs for real over a stub reader, a
 * turn controller and a body of entries, so its way from percent or character to page shows in the
 * target index. The last test clicks a real slider in a shown window and reads the percent that
 * reaches the jump.
 */
#include "common/utils/panel/panel_control.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/data_cache.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/panel/jump_text.h"
#include "common/utils/panel/page_contorl_button.h"
#include "common/utils/turn/base/turn_controller.h"
#include "platform/system_ui.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Records the calls and moves nothing; a test sets `underWay` to play a list that is still moving.
struct FakeJump final : Jump {
  std::vector<std::pair<int, double>> steps;
  std::vector<double> percents;
  bool underWay = false;
  void jumpTo(double percent) override { percents.push_back(percent); }
  void jumpToPixelOrPage(int direction, double distance) override { steps.emplace_back(direction, distance); }
  bool ifUnderWay() const override { return underWay; }
};

// The 10 px at either side are dead: 5 and 370 of 375 do nothing, 10 and 365 count. The height of
// 900 splits at 300 and 600, and both borders belong to the middle, so 601 steps and 600 toggles.
// The movement limit holds for each axis: 5 px on both is about 7 px of travel and still a tap.
TEST(PanelControl, TapRuleByZone) {
  constexpr double W = 375, H = 900;
  enum class Effect { nothing, hide, toggle, forward, back };
  struct Case {
    const char* name;
    QPointF down, up;
    bool underWay;
    Effect effect;
  };
  const Case cases[] = {
      {"left edge", {5, 450}, {9, 450}, false, Effect::nothing},
      {"x = 10 is no edge", {10, 450}, {10, 450}, false, Effect::toggle},
      {"right edge", {370, 450}, {366, 450}, false, Effect::nothing},
      {"x = W - 10 is no edge", {365, 450}, {365, 450}, false, Effect::toggle},
      {"5 px both ways is a tap", {100, 450}, {105, 455}, false, Effect::toggle},
      {"5.1 px only hides", {100, 450}, {105.1, 450}, false, Effect::hide},
      {"moving list drops the tap", {100, 850}, {100, 850}, true, Effect::nothing},
      {"lower third steps forward", {100, 601}, {100, 601}, false, Effect::forward},
      {"upper third steps back", {100, 299}, {100, 299}, false, Effect::back},
      {"exactly H/3 toggles", {100, 300}, {100, 300}, false, Effect::toggle},
      {"exactly 2H/3 toggles", {100, 600}, {100, 600}, false, Effect::toggle},
  };
  for (const Case& c : cases) {
    PanelControl panel;
    FakeJump jump;
    // At y = 850 a list at rest would step forward; under way, the same tap leaves both list and
    // panel alone.
    jump.underWay = c.underWay;
    panel.jump = &jump;
    panel.togglePanel();  // shown, so that hiding shows
    panel.onPointerDown(c.down);
    panel.onPointerUp(c.up, W, H);
    switch (c.effect) {
      case Effect::nothing:
        EXPECT_TRUE(panel.visible) << c.name;
        EXPECT_TRUE(jump.steps.empty()) << c.name;
        break;
      case Effect::hide:
        EXPECT_FALSE(panel.visible) << c.name;
        EXPECT_TRUE(jump.steps.empty()) << c.name;
        break;
      case Effect::toggle:
        EXPECT_FALSE(panel.visible) << c.name << " (toggled off)";
        EXPECT_TRUE(jump.steps.empty()) << c.name;
        break;
      case Effect::forward:
      case Effect::back:
        ASSERT_EQ(jump.steps.size(), 1u) << c.name;
        // Forward is direction -1 and back is 1; the distance is positive for both, 0.75 * 900 =
        // 675.
        EXPECT_EQ(jump.steps[0].first, c.effect == Effect::forward ? -1 : 1) << c.name;
        EXPECT_DOUBLE_EQ(jump.steps[0].second, 0.75 * H) << c.name;
        EXPECT_FALSE(panel.visible) << c.name;
        break;
    }
  }
}

// A release without a press before it is ignored. Hiding is no toggle: the second hide in a row
// must not bring the panel back.
TEST(PanelControl, NoDownNoTapAndTheBarsFollowThePanel) {
  PanelControl panel;
  FakeJump jump;
  panel.jump = &jump;
  panel.onPointerUp({100, 450}, 375, 900);
  EXPECT_FALSE(panel.visible);
  panel.onPointerDown({100, 450});
  panel.onPointerUp({100, 450}, 375, 900);
  EXPECT_TRUE(panel.panelVisible.value());
  panel.hidePanel();
  panel.hidePanel();
  EXPECT_FALSE(panel.panelVisible.value());
}

// Infinity goes to 1 as NaN does, not to 100. A bare std::clamp would not keep this rule: it turns
// infinity into 100 and lets NaN through.
TEST(PanelControl, PercentStaysWithinOneAndHundred) {
  struct Case {
    double in, shown;
  };
  for (Case c : {Case{0, 1},
                 {250, 100},
                 {37.5, 37.5},
                 {-3, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 1},
                 {std::numeric_limits<double>::infinity(), 1}}) {
    PanelControl panel;
    panel.progressBar(c.in);
    EXPECT_EQ(panel.percent.value(), c.shown) << c.in;
  }
}

// The reader as the jumps see it: its current chapter and its cache.
class StubReader final : public ReadController {
 public:
  DataCache<TextCacheItem> cache;
  DataCacheBase& dataCache() override { return cache; }
  // Loads nothing, so a jump finds just the chapters the test has put in the cache.
  QCoro::Task<bool> loadChapter(int, RefreshType) override { co_return true; }
};

// `start` is the place of the chapter's first entry in the whole list and `count` the number of
// its entries: 4 and 11 cover entries 4 to 14.
std::unique_ptr<TextCacheItem> chapterItem(int index, int start, int count) {
  auto item = std::make_unique<TextCacheItem>(index, QStringLiteral("c"), QString::number(index), QStringLiteral("1"),
                                              std::nullopt);
  item->start = start;
  item->count = count;
  return item;
}

// An entry that shows a range of the text, as a page or a line does.
struct RangeEntry final : ItemBuilder, CharacterOffset {
  int begin, end;
  RangeEntry(int b, int e) : begin(b), end(e) {}
  QWidget* builder(QWidget*, int, double) override { return nullptr; }
  int charBeginOffset() const override { return begin; }
  int charEndOffset() const override { return end; }
};

// The percent is taken of the last page's number and rounded down: with 11 pages, 99 gives 9.9 and
// so page 9, while 99 % of 11 would give 10. A percent of 0 opens page 0 but is shown as 1.
TEST(JumpTextPage, PercentGoesToItsPageOfTheCurrentChapter) {
  struct Case {
    double percent;
    int page;  // within the current chapter
  };
  for (Case c : {Case{100, 10}, {1, 0}, {0, 0}, {50, 5}, {99, 9}}) {
    StubReader reader;
    reader.cache.add(chapterItem(2, 0, 4));
    reader.cache.add(chapterItem(3, 4, 11));  // entries 4..14, its tag at 15
    reader.currentChapterIndex = 3;
    BodyEntitys body;
    TurnController turn;
    turn.setTotal(16);
    PanelControl panel;
    JumpTextPage jump({&reader, &reader.cache, &panel, &body}, &turn);
    jump.jumpTo(c.percent);
    EXPECT_EQ(turn.targetIndex(), 4 + c.page) << c.percent;
    EXPECT_EQ(panel.percent.value(), std::clamp(c.percent, 1.0, 100.0)) << c.percent;
  }
}

// Offset 150 lies in the second of three entries, so the target is index 1 and the percent 2 of 3.
// The percent counts the body's entries, not the turn's total of 4.
TEST(JumpTextPage, CharacterGoesToTheFirstEntryHoldingIt) {
  StubReader reader;
  BodyEntitys body;
  body.addAll({std::make_shared<RangeEntry>(0, 99), std::make_shared<RangeEntry>(100, 199),
               std::make_shared<RangeEntry>(200, 250)});
  TurnController turn;
  turn.setTotal(4);
  PanelControl panel;
  JumpTextPage jump({&reader, &reader.cache, &panel, &body}, &turn);
  jump.jumpToCharacter(150);
  EXPECT_EQ(turn.targetIndex(), 1);
  EXPECT_DOUBLE_EQ(panel.percent.value(), 200.0 / 3);
  jump.jumpToCharacter(5000);
  EXPECT_EQ(turn.targetIndex(), 1) << "an offset past every entry moves nothing";
  EXPECT_DOUBLE_EQ(panel.percent.value(), 200.0 / 3);
}

}  // namespace

namespace {

// A tap on the bar's track goes to the value under the finger, at either end and between.
TEST(PageContorlButton, ATapOnTheTrackGoesToTheValueTapped) {
  PanelControl panel;
  FakeJump jump;
  panel.jump = &jump;
  PageContorlButton row(&panel, nullptr);
  row.resize(335, 40);
  row.show();
  // The click is placed by the slider's width, so the row has to be laid out and on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  QSlider* slider = row.slider();
  struct Case {
    double share;  // of the track
    double low, high;
  };
  const Case cases[] = {{0.98, 95, 100}, {0.5, 40, 60}, {0.03, 1, 6}};
  for (const Case& c : cases) {
    // Cleared for each case, so that the last percent read below comes from this click.
    jump.percents.clear();
    const QPoint at(static_cast<int>(slider->width() * c.share), slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, at);
    ASSERT_FALSE(jump.percents.empty()) << c.share;
    EXPECT_GE(jump.percents.back(), c.low) << c.share;
    EXPECT_LE(jump.percents.back(), c.high) << c.share;
  }
}

}  // namespace
