/*
 * Checks how reports of the spoken place become page announcements and jumps of the view. A report
 * names a book, a chapter and a place; the bridge compares them with the controller's book and the
 * playback state, looks for the section among its pages and emits pageIndexChanged. The view is
 * moved only when the controller's ifFollowAlong is set. The fixture collects both effects in
 * lists, so a test feeds a report straight in and reads what came out.
 */
#include "pages/player/follow_along_bridge.h"

#include "common/services/storage_service.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/panel/jump.h"
#include "common/utils/player/fake_players.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/turn/text/paragraphs.h"
#include "platform/services.h"
#include "support/async.h"

#include <gtest/gtest.h>

namespace {

using testing_support::await;

// Notes each jump in place of moving a view, so an empty list means that the view stayed where it
// was.
struct RecordingJump final : JumpCharacter {
  void jumpToCharacter(int offset) override { offsets.push_back(offset); }
  std::vector<int> offsets;
};

class FollowAlongBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(StorageService::init());
    PlayerBackends backends{[] { return std::make_unique<player_testing::FakeAudioPlayer>(); },
                            [] { return std::make_unique<player_testing::FakeSpeechEngine>(); }};
    // The services own the manager from here on; the fixture's pointer is borrowed and ends with
    // the reset in TearDown.
    manager = &platform::Services::put(std::make_unique<PlayerManager>(std::move(backends)));
    await(manager->initAudio());
    BookDetailResponse book{.bookId = QStringLiteral("b1")};
    // The order of the chapters matters: with c1 open, c2 is the next chapter, and a chapter such
    // as c9 is neither.
    book.chapterInfos << ChapterInfo{.chapterId = QStringLiteral("c1")}
                      << ChapterInfo{.chapterId = QStringLiteral("c2")};
    controller.analysisArguments(
        {{QStringLiteral("book"), QVariant::fromValue(book)}, {QStringLiteral("chapterId"), QStringLiteral("c1")}});
    bridge = std::make_unique<ListeningPageBridge>(&controller);
    bridge->setJumpCharacter(&jump);
    // The bridge is also the context of the connection, so the connection ends with it.
    QObject::connect(bridge.get(), &AudioPageBridge::pageIndexChanged, bridge.get(),
                     [this](const PageIndexChanged& e) { announced.push_back(e); });
    // The next chapter's page comes first: only the played chapter's pages may be taken.
    addPage(c2, {{0, 10}});
    // With the page above, the list reads: pages[0] is c2's [0,10), pages[1] is c1's [0,10), and
    // pages[2] is c1's with the sections [10,15) and [15,20).
    addPage(c1, {{0, 10}});
    addPage(c1, {{10, 15}, {15, 20}});
    // The bridge gets plain pointers while the fixture keeps ownership, so the pages have to live
    // as long as the bridge uses them.
    bridge->setPages(pagePointers(pages));
    setPlaying(true);
  }
  void TearDown() override {
    // The bridge goes first, while the manager, the controller and the pages it was given are
    // still there.
    bridge.reset();
    platform::Services::reset();
  }

  void addPage(TextCacheItem& item, const std::vector<std::pair<int, int>>& sections) {
    auto page = std::make_unique<Paragraphs>(&item, 0);
    for (auto [begin, end] : sections) {
      auto section = std::make_unique<Section>(page.get());
      section->lines.push_back(std::make_unique<Line>(section.get(), QPointF(), QPointF(), false, begin, end, false));
      page->sections.push_back(std::move(section));
    }
    pages.push_back(std::move(page));
  }
  // Puts the state straight into the handler's stream, so nothing has to be really played to count
  // as playing.
  void setPlaying(bool playing) {
    PlaybackState state;
    state.playing = playing;
    manager->audioHandler()->playbackState().add(state);
  }
  // The spoken place is begin plus past, counted from the start of the chapter. The end index is
  // fixed at begin + 5 and does not limit past: the tests use 10 + 7.
  static IndexChanged report(const char* chapterId, int begin, int past, const char* bookId = "b1") {
    IndexChanged c;
    c.tag.id = QString::fromUtf8(chapterId);
    c.tag.extras.insert(QStringLiteral("bookId"), QString::fromUtf8(bookId));
    c.beginIndex = begin;
    c.pastQuantity = past;
    c.endIndex = begin + 5;
    return c;
  }

  PlayerManager* manager = nullptr;
  ReadBookController controller;
  TextCacheItem c1{0, QStringLiteral("一"), QStringLiteral("c1"), QStringLiteral("b1"), ChapterLock::none};
  TextCacheItem c2{1, QStringLiteral("二"), QStringLiteral("c2"), QStringLiteral("b1"), ChapterLock::none};
  std::vector<std::unique_ptr<Paragraphs>> pages;
  RecordingJump jump;
  std::unique_ptr<ListeningPageBridge> bridge;
  std::vector<PageIndexChanged> announced;
};

TEST_F(FollowAlongBridgeTest, TheSpokenPlaceOfThePlayedChapterIsAnnouncedAndFollowed) {
  controller.ifFollowAlong = true;
  bridge->onIndexChanged(report("c1", 10, 7));  // offset 17: c1's second page, its second section
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].page, pages[2].get());
  EXPECT_EQ(announced[0].section, pages[2]->sections[1].get());
  EXPECT_EQ(announced[0].beginIndex, 10);
  EXPECT_EQ(jump.offsets, std::vector<int>{17});
  // The place is now 18, still inside [15,20), so the announcement from 17 stands.
  bridge->onIndexChanged(report("c1", 10, 8));  // still in that section: nothing new
  EXPECT_EQ(announced.size(), 1u);
  // Place 3 lies in c2's page as well as in c1's first page, and c2's comes first in the list.
  // Only the chapter id tells them apart.
  bridge->onIndexChanged(report("c1", 0, 3));  // back on c1's first page, never c2's
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced[1].page, pages[1].get());
}

TEST_F(FollowAlongBridgeTest, ReportsOfAnotherBookOrChapterOrWhilePausedMoveNothing) {
  // The cases share one bridge and the same two lists, so something announced too early would show
  // in the later cases too.
  struct Case {
    const char* name;
    IndexChanged report;
    bool playing;
  };
  const std::vector<Case> cases = {{"another book", report("c1", 10, 7, "b9"), true},
                                   {"a chapter that is not the next", report("c9", 10, 7), true},
                                   {"while paused", report("c1", 10, 7), false},
                                   {"the next chapter without follow-along", report("c2", 0, 1), true}};
  for (const Case& c : cases) {
    setPlaying(c.playing);
    bridge->onIndexChanged(c.report);
    EXPECT_TRUE(announced.empty()) << c.name;
    EXPECT_TRUE(jump.offsets.empty()) << c.name;
  }
  // Without follow-along the section is announced but the view stays.
  setPlaying(true);
  // The same report that was ignored while paused is accepted now, which shows that it was the
  // paused state that held it back.
  bridge->onIndexChanged(report("c1", 10, 7));
  EXPECT_EQ(announced.size(), 1u);
  EXPECT_TRUE(jump.offsets.empty());
}

}  // namespace
