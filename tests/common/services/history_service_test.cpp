#include "common/services/history_service.h"

#include "account_fixture.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class HistoryServiceTest : public AccountTest {};

struct KeyCase {
  ReadingPlace place;
  const char* storedKey;
};

TEST_F(HistoryServiceTest, PositionsAreStoredUnderTheirKeysLetterForLetter) {
  const KeyCase cases[] = {
      {{},
       "chapter_of_position_process"
       "b1'#'c7"},
      {{.turnDirection = 0, .screenDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#turn'0'#screen'1"},
      {{.turnDirection = 0, .screenDirection = 0},
       "chapter_of_position_process"
       "b1'#'c7'#turn'0'#screen'0"},
      {{.turnDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#turn'1"},
      {{.screenDirection = 1},
       "chapter_of_position_process"
       "b1'#'c7'#screen'1"},
  };
  double position = 10;
  for (const KeyCase& c : cases) {
    HistoryService::saveChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c7"), position, c.place);
    EXPECT_TRUE(StorageService::to().containsKey(QString::fromUtf8(c.storedKey))) << c.storedKey;
    position += 10;
  }
  // Each place keeps its own value across a restart: portrait and landscape, paged and vertical.
  restart();
  position = 10;
  for (const KeyCase& c : cases) {
    EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c7"), c.place), position)
        << c.storedKey;
    position += 10;
  }
}

TEST_F(HistoryServiceTest, AChapterNeverReadIsAtZeroAndABookWithoutHistoryHasNoCurrentChapter) {
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c1")), 0.0);
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("b1"), QStringLiteral("c1"), {.turnDirection = 1}),
            0.0);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("b1")), QString());
}

TEST_F(HistoryServiceTest, ANovelOffsetIsRestoredExactly) {
  HistoryService::saveChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101"), 1234.0);
  HistoryService::saveChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101"), 2345.5);
  restart();
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("2001"), QStringLiteral("200101")), 2345.5);
}

}  // namespace
