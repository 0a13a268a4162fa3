#include "common/utils/player/tts_player.h"

#include "platform/clock.h"
#include "platform/espeak_speech_engine.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// The places in `text` a player reports while it speaks the text from `start` to its
// end, each once. Real synthesis through the silent output, which plays in (sped-up)
// real time.
void hear(const QString& text, int start, std::vector<int>& places) {
  platform::Clock::setScale(10);  // the case's end sets the real clock back
  auto engine = std::make_unique<platform::EspeakSpeechEngine>(std::make_unique<platform::PacedSilentOutput>());
  ASSERT_TRUE(engine->ready());
  TTsPlayer player(std::move(engine));
  player.indexChangedStream().listen(&player, [&](const IndexChanged& c) {
    if (places.empty() || places.back() != c.offset()) places.push_back(c.offset());
  });
  player.setTTsSource(TTsSource(start, text, player.maxLength(), MediaItem{.id = QStringLiteral("c")}));
  await(player.play());
  ASSERT_TRUE(spinUntil([&] { return player.playerState() == TTsPlayerState::completed; }))
      << "the player never reached the end";
}

TEST(TTsEspeakTest, WordPositionsFromASupplementaryCharacterOnMapBackToTheirCharacters) {
  // U+20BB7 takes two UTF-16 units; espeak counts it as one character.
  const QString text = QStringLiteral("你好世界") + QString::fromUcs4(U"\U00020BB7") + QStringLiteral("今天很好。");
  std::vector<int> places;
  // Starts inside the utterance, at "世".
  ASSERT_NO_FATAL_FAILURE(hear(text, 2, places));
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places.front(), 2);
  QStringList heard;
  for (size_t i = 1; i < places.size(); ++i) heard << text.mid(places[i - 1], places[i] - places[i - 1]);
  EXPECT_EQ(heard,
            (QStringList{QStringLiteral("世"), QStringLiteral("界"), QString::fromUcs4(U"\U00020BB7"),
                         QStringLiteral("今"), QStringLiteral("天"), QStringLiteral("很"), QStringLiteral("好")}));
}

// A chapter decoded from a damaged file: replacement characters among the letters, a
// stray control and an unpaired surrogate. It is heard to its end, and the places it
// reports move through the page's text word by word, every letter in its turn.
TEST(TTsEspeakTest, AChapterWithReplacementCharactersIsHeardToItsEndWithItsPlacesOnThePage) {
  const QChar bad = QChar::ReplacementCharacter;
  const QString text = QStringLiteral("第一章") + bad + bad + QStringLiteral("\n你好") + bad +
                       QStringLiteral("世界，") + QChar(0x01) + QStringLiteral("今天") + QChar(0xD800) +
                       QStringLiteral("很好") + bad + QStringLiteral("。\n") + bad + QStringLiteral("\n");
  std::vector<int> places;
  ASSERT_NO_FATAL_FAILURE(hear(text, 0, places));
  // The text between two places the text followed is one word: one letter here.
  ASSERT_FALSE(places.empty());
  QStringList words;
  for (size_t i = 1; i < places.size(); ++i) {
    QString letters;
    for (QChar c : text.mid(places[i - 1], places[i] - places[i - 1]))
      if (c.isLetter()) letters += c;
    EXPECT_LE(letters.size(), 1) << "between " << places[i - 1] << " and " << places[i];
    if (!letters.isEmpty()) words << letters;
  }
  EXPECT_EQ(words.join(QString()), QStringLiteral("第一章你好世界今天很好"));
}

// A stop while espeak is still synthesising a long utterance: the dropped utterance
// is aborted (nothing of it is heard or reported any more) and the next one speaks.
TEST(TTsEspeakTest, AStopAbortsTheUtteranceBeingSynthesisedAndTheNextOneSpeaks) {
  platform::Clock::setScale(10);
  platform::EspeakSpeechEngine engine(std::make_unique<platform::PacedSilentOutput>());
  ASSERT_TRUE(engine.ready());
  struct Event {
    char kind;
    quint64 id;
  };
  std::vector<Event> events;
  QObject::connect(&engine, &platform::SpeechEngine::progress, &engine, [&](quint64 id, int, int, const QString&) {
    events.push_back({'w', id});
  });
  QObject::connect(&engine, &platform::SpeechEngine::completed, &engine, [&](quint64 id) {
    events.push_back({'c', id});
  });
  QObject::connect(&engine, &platform::SpeechEngine::cancelled, &engine, [&](quint64 id) {
    events.push_back({'x', id});
  });
  QString longText;
  for (int i = 0; i < 40; ++i) longText += QStringLiteral("今天天气很好，我们一起去公园散步。");
  ASSERT_TRUE(engine.speak(longText, 1));
  ASSERT_TRUE(spinUntil([&] { return !events.empty(); }));
  engine.stop();
  const size_t atStop = events.size();
  ASSERT_TRUE(engine.speak(QStringLiteral("你好世界。"), 2));
  ASSERT_TRUE(spinUntil([&] { return !events.empty() && events.back().kind == 'c'; }));
  platform::Clock::reset();
  ASSERT_GE(atStop, 2u);
  EXPECT_EQ(events[atStop - 1].kind, 'x');
  EXPECT_EQ(events[atStop - 1].id, 1u);
  int words = 0;
  for (size_t i = atStop; i < events.size(); ++i) {
    EXPECT_EQ(events[i].id, 2u) << "event " << i << " of the dropped utterance";
    words += events[i].kind == 'w';
  }
  EXPECT_GT(words, 0);
  EXPECT_EQ(events.back().id, 2u);
}

}  // namespace
