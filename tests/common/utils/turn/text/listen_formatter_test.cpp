/*
 * Pins how time marks such as [00:01:00] are taken out of a text and used to move between play
 * positions and character offsets. createPosition turns the marks into a list of milliseconds and
 * offsets, prase gives the text without them, and the two find methods search that list in
 * opposite directions. The expected values are tables worked out by hand.
 */
#include "common/utils/turn/text/listen_formatter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Marks = std::vector<PositionPageDirectory>;

}  // namespace

TEST(ListenFormatter, FindsTwoDigitMarksOnly) {
  struct Case {
    const char* name;
    QString text;
    QString plain;
    Marks marks;
  };
  // Each mark pairs milliseconds with an offset: [01:02:03] is 3600 + 120 + 3 seconds, so 3723000.
  // Offsets count the text with the marks removed but its leading blanks kept, so they can differ
  // from offsets into prase's trimmed result: two blanks put the first mark at 2 and, two
  // characters later, the next at 4. A malformed mark counts as text, which is why "[0:00:01]a"
  // moves the next mark to 10.
  const Case cases[] = {
      {"no marks", QStringLiteral("  只有文字 \n"), QStringLiteral("只有文字"), {}},
      {"two marks", QStringLiteral("[00:00:01]a[00:00:02]b"), QStringLiteral("ab"), {{1000, 0}, {2000, 1}}},
      {"fields of every weight", QStringLiteral("[01:02:03]时"), QStringLiteral("时"), {{3723000, 0}}},
      {"blank before the first mark shifts offsets",
       QStringLiteral("  [00:00:05]一二[00:01:00]三"),
       QStringLiteral("一二三"),
       {{5000, 2}, {60000, 4}}},
      {"one-digit field stays text",
       QStringLiteral("[0:00:01]a[00:00:02]b"),
       QStringLiteral("[0:00:01]ab"),
       {{2000, 10}}},
      {"three-digit field stays text", QStringLiteral("[000:00:01]a"), QStringLiteral("[000:00:01]a"), {}},
      {"letters are no digits", QStringLiteral("[0a:00:01]a"), QStringLiteral("[0a:00:01]a"), {}},
      {"adjacent marks", QStringLiteral("[00:00:01][00:00:03]x"), QStringLiteral("x"), {{1000, 0}, {3000, 0}}},
      {"outside the basic plane counts two units", QStringLiteral("😀[00:00:09]z"), QStringLiteral("😀z"), {{9000, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListenFormatter::prase(c.text), c.plain) << c.name;
    EXPECT_EQ(ListenFormatter::createPosition(c.text), c.marks) << c.name;
  }
}

TEST(ListenFormatter, FindsTheStretchAtAPlayPosition) {
  // Marks at 0 s and 60 s with 30 characters between them.
  const QString text =
      QStringLiteral("[00:00:00]") + QString(30, u'字') + QStringLiteral("[00:01:00]") + QString(10, u'尾');
  const Marks marks = ListenFormatter::createPosition(text);
  ASSERT_EQ(marks, (Marks{{0, 0}, {60000, 30}}));

  struct Case {
    int position;
    Interval expected;
  };
  // A mark's own time already belongs to the stretch it opens: 59999 is in the first, 60000 in the
  // second. The last stretch has end -1 for "to the end of the text" and length 120000 - 60000 =
  // 60000; a position past the total, such as 500000, stays in it.
  const Case cases[] = {
      {0, {0, 30, 60000, 0}},          {45000, {0, 30, 60000, 0}},      {59999, {0, 30, 60000, 0}},
      {60000, {30, -1, 60000, 60000}}, {75000, {30, -1, 60000, 60000}}, {500000, {30, -1, 60000, 60000}},
  };
  for (const Case& c : cases) {
    const Interval got = ListenFormatter::findOffsetByPosition(c.position, 120000, marks);
    // The fields are compared one by one because Interval's equality ignores length and start, as
    // the last test here shows.
    EXPECT_EQ(got.begin, c.expected.begin) << c.position;
    EXPECT_EQ(got.end, c.expected.end) << c.position;
    EXPECT_EQ(got.length, c.expected.length) << c.position;
    EXPECT_EQ(got.start, c.expected.start) << c.position;
  }
}

TEST(ListenFormatter, BeforeTheFirstMarkAndWithoutMarks) {
  // The text before the first mark forms a stretch from 0 up to that mark, so its length is the
  // mark's own time, 5000.
  const Marks marks{{5000, 12}, {9000, 20}};
  const Interval before = ListenFormatter::findOffsetByPosition(4999, 30000, marks);
  EXPECT_EQ(before.begin, 0);
  EXPECT_EQ(before.end, 12);
  EXPECT_EQ(before.length, 5000);
  EXPECT_EQ(before.start, 0);

  // Without marks the whole text is one stretch, rather than a read past the list.
  const Interval whole = ListenFormatter::findOffsetByPosition(7000, 30000, {});
  EXPECT_EQ(whole.begin, 0);
  EXPECT_EQ(whole.end, -1);
  EXPECT_EQ(whole.length, 30000);
  EXPECT_EQ(whole.start, 0);
}

TEST(ListenFormatter, FindsThePlayPositionOfAnOffset) {
  const Marks marks{{5000, 12}, {9000, 20}, {9500, 20}};
  struct Case {
    int offset;
    int ms;
  };
  // The last mark at or before the offset wins. Offset 20 has two marks and takes the later, 9500;
  // an offset before the first mark gives 0, as does an empty list.
  const Case cases[] = {{0, 0}, {11, 0}, {12, 5000}, {19, 5000}, {20, 9500}, {1000, 9500}};
  for (const Case& c : cases) EXPECT_EQ(ListenFormatter::findPositionByOffset(c.offset, marks), c.ms) << c.offset;
  EXPECT_EQ(ListenFormatter::findPositionByOffset(3, {}), 0);
}

TEST(ListenFormatter, IntervalsAreEqualByTheirRange) {
  EXPECT_EQ((Interval{1, 5, 100, 0}), (Interval{1, 5, 900, 40}));
  EXPECT_FALSE((Interval{1, 5, 100, 0}) == (Interval{1, -1, 100, 0}));
}
