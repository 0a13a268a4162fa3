// The player as a person meets it: an audio book opened from its details page, its
// chapter sheet, a locked chapter's purchase sheet and the way back out of it.

#include "book_steps.h"
#include "catalogue.h"
#include "common/utils/list/chapter_title_list.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "pages/player/player_page.h"
#include "support/flow/flow_fixture.h"

#include <QToolButton>

namespace {

using flow::containing;
using flow::icon;

class PlayerFlow : public flow::FlowTest {
 protected:
};

TEST_F(PlayerFlow, ALockedChapterOfTheAudioBookIsLeftByTheBackArrowAboveItsSheet) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(flow::openBookFromHome(me(), QStringLiteral("夜航电台")));
  ASSERT_TRUE(me().waitForRoute("/player"));
  ASSERT_TRUE(me().waitFor("第1期 出发"));

  ASSERT_TRUE(me().click(icon("list")));
  ASSERT_TRUE(me().waitFor(containing("数量:3")));
  auto* list = me().window()->findChild<ChapterTitleList*>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(me().waitUntil([list] { return !list->cover().isNull(); }, "the book's cover on the tiles"));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("chapter-sheet");
  ASSERT_TRUE(me().click(containing("第3期 灯塔")));

  // The chapter must be bought: its sheet comes up under its name and a way back.
  ASSERT_TRUE(me().waitFor(containing("需支付")));
  auto* popUp = me().window()->findChild<PlayerPage*>()->purchaseSheet();
  ASSERT_TRUE(me().waitUntil([popUp] { return popUp->header() && popUp->header()->isVisible(); }, "the sheet's bar"));
  EXPECT_TRUE(me().shows(flow::Target("第3期 灯塔").within(popUp->header())));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("purchase-sheet");
  QToolButton* back = popUp->header()->backButton();
  ASSERT_TRUE(me().aimsAt(back->mapTo(me().window(), back->rect().center()), back));
  ASSERT_TRUE(me().click(icon("arrow_back").within(popUp->header())));
  ASSERT_TRUE(me().waitUntil([this] { return me().routeOnTop() != QStringLiteral("/player"); }, "leaving"));
  EXPECT_FALSE(me().shows(containing("需支付")));
}

}  // namespace
