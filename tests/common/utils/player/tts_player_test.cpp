/*
 * Checks how a chapter's text is cut into partitions and how the player speaks them one after
 * another. start() hands over a text and plays it; the test then acts as the speech engine,
 * reporting words, ends and errors through `engine`, and reads the outcome from the player, from
 * `states` and from the reading position stream. The engine's word places count within one
 * utterance, the stream's within the whole text. Every utterance has an id, and reports under a
 * replaced id must change nothing.
 */
#include "common/utils/player/tts_player.h"
#include "common/utils/player/tts_formatter.h"

#include "fake_players.h"
#include "support/async.h"

#include <gtest/gtest.h>

namespace {

using player_testing::FakeSpeechEngine;
using testing_support::await;

// `boundaries` starts with 0 and ends with the text's length, and two neighbours enclose one
// partition. An empty text still has one partition, {0, 0}.
struct PartitionCase {
  const char* name;
  QString text;
  int maxLength;
  std::vector<int> boundaries;
};

QString repeat(QChar c, int n) { return QString(n, c); }

// A cut falls just behind the break or mark. With a limit of 4, the last mark of the window "ab,c"
// is at 2, so the first cut is 3; the window "cd.e" gives 6, and the last four characters fit
// whole. Without a mark the limit itself is the cut, as at 1000 and 2000.
TEST(TtsFormatterTest, CutsAtLineBreaksAndLongParagraphsAtTheirLastMark) {
  const std::vector<PartitionCase> cases = {
      {"three characters", QStringLiteral("abc"), 1000, {0, 3}},
      {"a line break inside", QStringLiteral("ab\ncd"), 1000, {0, 3, 5}},
      {"a line break at the end", QStringLiteral("ab\n"), 1000, {0, 3}},
      {"empty text", QString(), 1000, {0, 0}},
      {"2500 characters without a mark", repeat('x', 2500), 1000, {0, 1000, 2000, 2500}},
      {"cut after the last mark of each window", QStringLiteral("ab,cd.efgh"), 4, {0, 3, 6, 10}},
      {"a mark first in the window is no cut", QStringLiteral("a,bcdefg"), 3, {0, 2, 5, 8}},
      {"Chinese marks", QStringLiteral("一二。三四！五六"), 4, {0, 3, 6, 8}},
      {"a long paragraph after a short one", QStringLiteral("ab\n") + repeat('y', 5), 3, {0, 3, 6, 8}},
  };
  for (const PartitionCase& c : cases) {
    EXPECT_EQ(TtsFormatter::prase(c.text, c.maxLength), c.boundaries) << c.name;
  }
}

class TTsPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    states.clear();
    auto fake = std::make_unique<FakeSpeechEngine>();
    // The player takes the engine over, so the plain pointer is fetched before the move. It is
    // good only until that player is replaced.
    engine = fake.get();
    player = std::make_unique<TTsPlayer>(std::move(fake));
    QObject::connect(player.get(), &TTsPlayer::playbackStateChanged, player.get(),
                     [this](const PlayerState& s) { states.push_back(s); });
  }

  void start(const QString& text, int offset = 0) {
    player->setTTsSource(TTsSource(offset, text, player->maxLength(), MediaItem{.id = QStringLiteral("c1")}));
    await(player->play());
  }
  // The reading position the follow-along stream says last.
  int spokenPlace() const { return player->indexChangedStream().value().offset(); }

  FakeSpeechEngine* engine = nullptr;
  std::unique_ptr<TTsPlayer> player;
  std::vector<PlayerState> states;
};

TEST_F(TTsPlayerTest, StartsInsideThePartitionThatHoldsTheOffset) {
  const QString text = repeat('a', 999) + QStringLiteral("\n") + repeat('b', 600);
  // The partition holding 1200 runs from 1000 to 1600: 200 of its characters count as spoken and
  // 400 remain to be said. Index 2 is the place of its end in {0, 1000, 1600}.
  start(text, 1200);
  EXPECT_EQ(player->source()->partitionIndex(), 2);
  EXPECT_EQ(player->spokenOffset(), 200);
  ASSERT_EQ(engine->spoken.size(), 1u);
  EXPECT_EQ(engine->spoken[0].text, repeat('b', 400));
  EXPECT_EQ(spokenPlace(), 1200);
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states.back().playing);
  EXPECT_EQ(states.back().processingState, TTsProcessingState::ready);
}

TEST_F(TTsPlayerTest, EstimatesFourCharactersASecondAndSeeksByIt) {
  start(repeat('x', 400));
  EXPECT_EQ(player->durationMs(), 100000);
  await(player->seek(50000));
  EXPECT_EQ(player->spokenOffset(), 200);
  EXPECT_EQ(engine->spoken.back().text, repeat('x', 200));
  EXPECT_EQ(states.back().positionMs, 50000);
  // The utterance began at 200, so a word reaching 4 puts the place at 204, and 204 / 4 is 51
  // seconds.
  engine->word(engine->lastId(), 0, 4);
  EXPECT_EQ(player->estimatedPositionMs(), 51000);
}

TEST_F(TTsPlayerTest, PauseAndPlayContinueAtTheSameCharacterAndDropTheOldUtterance) {
  start(QStringLiteral("一二三四五六七八"));
  const quint64 first = engine->lastId();
  engine->word(first, 0, 3);
  EXPECT_EQ(spokenPlace(), 3);
  await(player->pause());
  EXPECT_FALSE(states.back().playing);
  // The cancelled utterance still reports: none of it counts.
  engine->word(first, 3, 6);
  engine->finish(first);
  EXPECT_EQ(spokenPlace(), 3);
  EXPECT_EQ(player->playerState(), TTsPlayerState::pause);
  await(player->play());
  EXPECT_EQ(engine->spoken.back().text, QStringLiteral("四五六七八"));
  // Places count from where this utterance began: 3 + 2 gives 5.
  engine->word(engine->lastId(), 0, 2);
  EXPECT_EQ(spokenPlace(), 5);
}

// At four characters a second, 5000 ms is offset 20. The late end of the first utterance must not
// complete the partition, and its late word must not move the place away from 20.
TEST_F(TTsPlayerTest, ASeekCancelsTheCurrentUtteranceBeforeSpeakingAgain) {
  start(repeat('x', 40));
  const quint64 first = engine->lastId();
  const int stopsBefore = engine->stops;
  await(player->seek(5000));  // offset 20
  EXPECT_EQ(engine->stops, stopsBefore + 1);
  EXPECT_EQ(engine->pending.count(first), 0u);
  EXPECT_NE(engine->lastId(), first);
  engine->finish(first);  // the replaced utterance ends late
  EXPECT_EQ(player->playerState(), TTsPlayerState::playing);
  engine->word(first, 0, 10);
  EXPECT_EQ(spokenPlace(), 20);
}

TEST_F(TTsPlayerTest, MovesPartitionByPartitionAndCompletesAtTheDuration) {
  start(QStringLiteral("一二三四\n五六七八"));
  engine->finish(engine->lastId());
  EXPECT_EQ(engine->spoken.back().text, QStringLiteral("五六七八"));
  // The line break belongs to the first partition, so the second starts at 5, and its
  // `pastQuantity` starts again at 0.
  const IndexChanged& next = player->indexChangedStream().value();
  EXPECT_EQ(next.beginIndex, 5);
  EXPECT_EQ(next.endIndex, 9);
  EXPECT_EQ(next.pastQuantity, 0);
  EXPECT_EQ(next.data, QStringLiteral("五六七八"));
  engine->finish(engine->lastId());
  EXPECT_EQ(player->playerState(), TTsPlayerState::completed);
  EXPECT_FALSE(states.back().playing);
  EXPECT_EQ(states.back().processingState, TTsProcessingState::completed);
  EXPECT_EQ(states.back().positionMs, player->durationMs());
}

TEST_F(TTsPlayerTest, TextsWithoutLengthOrDurationAndSeeksToTheEndEndTheChapter) {
  struct Case {
    const char* name;
    QString text;
    std::optional<qint64> seekMs;
    bool completed;
  };
  const std::vector<Case> cases = {
      {"an empty text completes at once", QString(), std::nullopt, true},
      {"a seek to the end completes", repeat('x', 40), 10000, true},
      {"a seek past the end completes", repeat('x', 40), 99000, true},
      {"a text shorter than 4 characters lasts 0 and seeks to its start", QStringLiteral("ab"), 3000, false},
  };
  for (const Case& c : cases) {
    // Gives each case a fresh player and engine and empties `states`, so no completion carries
    // over from the case before.
    SetUp();
    start(c.text);
    if (c.seekMs) await(player->seek(*c.seekMs));
    EXPECT_EQ(player->playerState() == TTsPlayerState::completed, c.completed) << c.name;
    EXPECT_EQ(states.back().processingState == TTsProcessingState::completed, c.completed) << c.name;
    if (!c.completed) {
      EXPECT_EQ(player->durationMs(), 0) << c.name;
      EXPECT_EQ(player->estimatedPositionMs(), 0) << c.name;
      EXPECT_EQ(engine->spoken.back().text, c.text) << c.name;
    }
  }
}

// The position jumps to the full 10000 ms although no word was reported.
TEST_F(TTsPlayerTest, AnEngineErrorStopsAtTheDuration) {
  start(repeat('x', 40));
  engine->fail(engine->lastId());
  EXPECT_EQ(player->playerState(), TTsPlayerState::error);
  EXPECT_FALSE(states.back().playing);
  EXPECT_EQ(states.back().positionMs, 10000);
}

}  // namespace
