// The novel reader following the spoken text while speech runs, over the fake
// speech engine: a new font size or a new turn way lays the chapter out again,
// and the reader must come back to the spoken place and keep following it.

#include "reader_fixture.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/player/fake_players.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/fx_item.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_entries.h"
#include "pages/text/text_to_builder.h"
#include "platform/scroll_view.h"
#include "platform/scroll_controller.h"

namespace {

using namespace reader_testing;
using player_testing::FakeSpeechEngine;

class FollowAlongReaderTest : public ReaderTest {
 protected:
  void putServices() override {
    ReaderTest::putServices();
    manager = &platform::Services::put(std::make_unique<PlayerManager>(player_testing::fakeBackends(nullptr, &speech)));
    await(manager->initAudio());
  }

  // Speech of the open chapter from `offset`, as the reader's listen action starts it.
  void speakFrom(ReadBookPage* page, int offset) {
    ReadBookController* controller = page->controller();
    const BookDetailResponse& b = controller->book();
    const QVariantMap playlist{{QStringLiteral("bookId"), b.bookId.value_or(QString())},
                               {QStringLiteral("bookName"), b.title.value_or(QString())},
                               {QStringLiteral("list"), QVariant::fromValue(b.chapterInfos)},
                               {QStringLiteral("bookType"), b.bookType.value_or(QString())}};
    text = controller->cache.last()->data;
    detached(manager->initPlaylistAndPlay(PlayerManager::kSpeechHandler, controller->currentChapterIndex, playlist,
                                          text, offset),
             QStringLiteral("listen"));
    ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
    utteranceStart = offset;
    heard = 0;
  }
  // The engine plays `characters` more, into the next utterances when this one ends;
  // answers the spoken offset in the chapter text.
  int hear(int characters) {
    while (characters > 0) {
      const int left = static_cast<int>(speech->spoken.back().text.size()) - heard;
      if (characters < left) {
        speech->word(speech->lastId(), heard, heard + characters);
        heard += characters;
        break;
      }
      const size_t utterances = speech->spoken.size();
      speech->finish(speech->lastId());
      EXPECT_TRUE(spinUntil([&] { return speech->spoken.size() > utterances; }));
      utteranceStart += left + heard;
      characters -= left;
      heard = 0;
      if (characters == 0) characters = 1;
    }
    return utteranceStart + heard;
  }

  static TextDirectionManager* modes(ReadBookPage* page) { return page->body()->manager(); }
  static bool settled(ReadBookPage* page) {
    TextToBuilder* to = modes(page)->toBuilder();
    return to && to->idle() && !to->body.isEmpty();
  }
  // The page entry shown now in the paged modes.
  static const FxItemBuilder* pageShown(ReadBookPage* page) {
    HorizontallyBuilder* paged = modes(page)->paged();
    if (!paged->turnController() || !paged->toBuilder()) return nullptr;
    return dynamic_cast<const FxItemBuilder*>(paged->toBuilder()->body.get(paged->turnController()->index()));
  }
  static bool holds(const CharacterOffset* shown, int offset) {
    return shown && shown->charBeginOffset() <= offset && offset <= shown->charEndOffset();
  }
  // Whether a line of the scroll view's viewport holds `offset` (a paragraph is
  // followed from its start, so the spoken line may sit lower in the view).
  static bool lineShown(ReadBookPage* page, int offset) {
    VerticalBuilder* vertical = modes(page)->vertical();
    platform::ScrollController* scroll = vertical->scrollController();
    if (!scroll || !scroll->hasClients() || !vertical->toBuilder()) return false;
    const double line = page->body()->bodyDecoration().lineHeight;
    const int first = static_cast<int>(scroll->offset() / line);
    const int last = static_cast<int>((scroll->offset() + scroll->position()->viewportExtent()) / line) - 1;
    for (int i = first; i <= last; ++i) {
      if (holds(dynamic_cast<const ListItemBuilder*>(vertical->toBuilder()->body.get(i)), offset)) return true;
    }
    return false;
  }
  // The spoken place is in view and its paragraph is marked on the lines laid out now.
  static bool inView(ReadBookPage* page, int offset) {
    if (!settled(page)) return false;
    const bool paged = modes(page)->activeDirection() == modes(page)->paged();
    if (paged ? !holds(pageShown(page), offset) : !lineShown(page, offset)) return false;
    for (Paragraphs* p : page->body()->bridge()->pages()) {
      for (Line* line : p->lines()) {
        if (!line->readingStyle.empty() && line->charBeginOffset() <= offset && offset <= line->charEndOffset())
          return true;
      }
    }
    return false;
  }

  PlayerManager* manager = nullptr;
  FakeSpeechEngine* speech = nullptr;
  QString text;
  int utteranceStart = 0;  // chapter offset of the current utterance's first character
  int heard = 0;           // characters of it played
};

TEST_F(FollowAlongReaderTest, TheSpokenPlaceStaysInViewAcrossANewFontSizeAndANewTurnWay) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  ASSERT_TRUE(spinUntil([&] { return pageShown(page) != nullptr; }));
  page->controller()->ifFollowAlong = true;
  const std::vector<Paragraphs*> laid = page->body()->bridge()->pages();
  ASSERT_GE(laid.size(), 6u);
  // Speech from the middle of the fourth page: the reader turns there.
  speakFrom(page, (laid[3]->charBeginOffset() + laid[3]->charEndOffset()) / 2);
  int spoken = hear(2);
  ASSERT_TRUE(spinUntil([&] { return inView(page, spoken); }));

  SettingNotifierWidget* settings = page->settings();
  struct Step {
    const char* name;
    std::optional<double> fontSize;
    std::optional<int> turnWay;
  };
  // Each change while speaking lays the chapter out again; no further word is heard
  // after the new pages came until they show the spoken place, and then the reader
  // follows on.
  const std::vector<Step> steps = {{"a larger font", 26.0, std::nullopt},
                                   {"paged to scroll", std::nullopt, 2},
                                   {"a smaller font while scrolling", 16.0, std::nullopt},
                                   {"scroll to curl", std::nullopt, 1},
                                   {"a smaller font on curl", 14.0, std::nullopt}};
  for (const Step& step : steps) {
    settings->update(std::nullopt, step.fontSize, step.turnWay);
    spoken = hear(1);  // heard while the chapter is being laid out again
    EXPECT_TRUE(spinUntil([&] { return inView(page, spoken); })) << step.name;
    // Well past the next page break: the reader goes with the speech.
    const int before = spoken;
    spoken = hear(120);
    EXPECT_TRUE(spinUntil([&] { return inView(page, spoken); })) << step.name << " then " << before << "->" << spoken;
  }
}

}  // namespace
