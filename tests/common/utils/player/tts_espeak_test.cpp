#include "common/utils/player/tts_player.h"

#include "platform/clock.h"
#include "platform/espeak_speech_engine.h"
#include "support/async.h"

#include <gtest/gtest.h>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Real synthesis through the silent output, which plays in (sped-up) real time.
TEST(TTsEspeakTest, WordPositionsFromASupplementaryCharacterOnMapBackToTheirCharacters) {
  platform::Clock::setScale(10);
  auto engine = std::make_unique<platform::EspeakSpeechEngine>(std::make_unique<platform::PacedSilentOutput>());
  ASSERT_TRUE(engine->ready());
  TTsPlayer player(std::move(engine));
  // U+20BB7 takes two UTF-16 units; espeak counts it as one character.
  const QString text = QStringLiteral("你好世界") + QString::fromUcs4(U"\U00020BB7") + QStringLiteral("今天很好。");
  std::vector<int> places;
  player.indexChangedStream().listen(&player, [&](const IndexChanged& c) {
    if (places.empty() || places.back() != c.offset()) places.push_back(c.offset());
  });
  // Starts inside the utterance, at "世".
  player.setTTsSource(TTsSource(2, text, player.maxLength(), MediaItem{.id = QStringLiteral("c")}));
  await(player.play());
  ASSERT_TRUE(spinUntil([&] { return player.playerState() == TTsPlayerState::completed; }, 30000));
  platform::Clock::reset();
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places.front(), 2);
  QStringList heard;
  for (size_t i = 1; i < places.size(); ++i) heard << text.mid(places[i - 1], places[i] - places[i - 1]);
  EXPECT_EQ(heard,
            (QStringList{QStringLiteral("世"), QStringLiteral("界"), QString::fromUcs4(U"\U00020BB7"),
                         QStringLiteral("今"), QStringLiteral("天"), QStringLiteral("很"), QStringLiteral("好")}));
}

}  // namespace
