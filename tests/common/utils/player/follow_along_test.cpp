/*
 * Checks how a position in the audio is turned into a piece of the chapter's text and a count of
 * characters already heard in it, with one table of cases over a text of ten characters.
 */
#include "common/utils/player/follow_along.h"
#include "common/utils/player/position_page_directory.h"

#include <gtest/gtest.h>

namespace {

TEST(FollowAlongTest, TimedTextPiecesRunBetweenMarks) {
  const QString text = QStringLiteral("一二三四五六七八九十");
  const std::vector<PositionPageDirectory> marks = {{2000, 2}, {5000, 5}, {8000, 8}};
  struct Case {
    const char* name;
    qint64 positionMs;
    qint64 durationMs;
    std::vector<PositionPageDirectory> marks;
    int begin, end, past;
  };
  // A mark is a time in ms and a character offset. The count past is the piece's length times the
  // share of its span played, rounded down: at 3500, between 2000 and 5000, it is 3 * 1500 / 3000
  // = 1.5, so 1. A piece whose span is zero or negative counts as heard in full.
  const std::vector<Case> cases = {
      {"before the first mark", 1000, 10000, marks, 0, 2, 1},
      {"at a mark", 2000, 10000, marks, 2, 5, 0},
      {"inside a piece", 3500, 10000, marks, 2, 5, 1},
      {"after the last mark", 9000, 10000, marks, 8, 10, 1},
      {"at the end of the audio", 10000, 10000, marks, 8, 10, 2},
      {"a last mark at the end of the audio has no span", 8000, 8000, marks, 8, 10, 2},
      {"a last mark after the end of the audio never divides by a negative span", 9500, 8000, {{9000, 5}}, 5, 10, 5},
      {"a mark beyond the text is kept inside it", 9000, 10000, {{1000, 30}}, 10, 10, 0},
      {"without marks the whole text is one piece", 5000, 10000, {}, 0, 10, 5},
  };
  for (const Case& c : cases) {
    const IndexChanged changed =
        timedTextIndex(MediaItem{.id = QStringLiteral("c")}, text, c.positionMs, c.durationMs, c.marks);
    EXPECT_EQ(changed.beginIndex, c.begin) << c.name;
    EXPECT_EQ(changed.endIndex, c.end) << c.name;
    EXPECT_EQ(changed.pastQuantity, c.past) << c.name;
    EXPECT_EQ(changed.data, text.mid(c.begin, c.end - c.begin)) << c.name;
    EXPECT_EQ(changed.wholeLength, 10) << c.name;
  }
}

}  // namespace
