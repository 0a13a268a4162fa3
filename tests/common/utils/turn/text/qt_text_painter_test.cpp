/*
 * Checks the Qt layout on real fonts by rules that hold whatever the glyph widths are: lines cover
 * the text without loss, paragraph ends agree with the signature's keys, and a layout made in two
 * runs equals one made in a single run. The samples go through the layouter to line metrics, and
 * in some tests on through Data2Paragraphs to pages. One style, strut and width serve as the
 * common ground of the tests.
 */
#include "common/utils/turn/text/qt_text_painter.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/section/white_space.h"
#include "common/utils/turn/text/data2_paragraphs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const TextStyle kPainterStyle{.fontFamily = QStringLiteral("Noto Sans CJK SC"),
                              .fontSize = 20.0,
                              .fontWeight = 400,
                              .letterSpacing = 1.5,
                              .color = QColor(Qt::black)};
// With the height forced, a line is 20 * (1.0 + 1.0) = 40 high whichever fallback font its
// characters need.
const StrutStyle kPainterStrut{.fontSize = 20.0, .height = 1.0, .leading = 1.0, .forceStrutHeight = true};
constexpr double kWidth = 355;

// True for an empty view as well. A line feed counts as a blank here, so callers that care about
// line feeds count them separately.
bool blank(QStringView text) { return WhiteSpace::trimmedEnd(text, 0, text.size()) == 0; }

struct Sample {
  const char* name;
  QString text;
};

// The repeated character grows by 7 or 5 per paragraph, so that line ends fall at different places
// in otherwise equal sentences. The long Latin word has no blank to break at, and the mixed text
// brings surrogate pairs, carriage returns, an empty paragraph and one of blanks only.
std::vector<Sample> samples() {
  QString chinese;
  for (int i = 0; i < 12; ++i)
    chinese += QStringLiteral(
                   "\u3000\u3000夜色渐深，城里的灯一盏一盏地亮了起来。她站在窗前，看着远处的河面，"
                   "想起了很多年前的那个夏天，") +
               QString(i * 7, QChar(u'风')) + QStringLiteral("。\n");
  QString latin;
  for (int i = 0; i < 10; ++i)
    latin += QStringLiteral("The quick brown fox jumps over the lazy dog   again and again, ") +
             QString(i * 5, QChar(u'x')) + QStringLiteral(" end.  \n");
  latin += QStringLiteral("Averyveryveryveryverylongwordthatcannotfitononelineatallnomatterhowwideitis\n");
  const QString mixed = QStringLiteral(
      "第1章 Hello 世界😀😀😀 and 123456 个数字。\r\n\r\n"
      "\uFEFF混合 text with ＡＢＣ full-width letters，还有 emoji 🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉 结束\n"
      "   \n"
      "最后一段没有换行");
  // The last two differ by a final line feed alone, which must add one empty line.
  return {{"chinese", chinese}, {"latin", latin}, {"mixed", mixed}, {"mixed ending in a line feed", mixed + u'\n'}};
}

}  // namespace

TEST(QtTextPainter, LinesCoverTheTextExactlyOnce) {
  for (const Sample& s : samples()) {
    const QString& text = s.text;
    const auto painter = TextLayouter::standard().layout(text, kPainterStyle, kPainterStrut, kWidth);
    // A reference into the painter, which therefore has to stay alive for the whole loop.
    const std::vector<LineMetrics>& lines = painter->computeLineMetrics();
    ASSERT_FALSE(lines.empty()) << s.name;
    EXPECT_EQ(lines.front().charBeginOffset, 0) << s.name;
    int previousEnd = 0;
    bool previousHard = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineMetrics& line = lines[i];
      const QStringView shown =
          QStringView(text).sliced(line.charBeginOffset, line.charEndOffset - line.charBeginOffset);
      EXPECT_FALSE(shown.contains(u'\n')) << s.name << " line " << i;
      EXPECT_TRUE(shown.isEmpty() || !WhiteSpace::contains(shown.back().unicode())) << s.name << " line " << i;
      // After a final line feed the last line begins at text.size(), where there is no unit to
      // look at. Elsewhere a line starting on a low surrogate would mean that a pair was split.
      if (line.charBeginOffset < text.size()) {
        EXPECT_FALSE(text[line.charBeginOffset].isLowSurrogate()) << s.name << " line " << i;
      }
      EXPECT_LE(line.width, kWidth + 0.5) << s.name << " line " << i;
      if (i > 0) {
        // Between two lines only the blanks the first left out, and the line
        // feed exactly when the first ended a paragraph.
        ASSERT_GE(line.charBeginOffset, previousEnd) << s.name << " line " << i;
        // The assertion above comes first because sliced() must not be given a negative length.
        const QStringView gap = QStringView(text).sliced(previousEnd, line.charBeginOffset - previousEnd);
        EXPECT_TRUE(blank(gap)) << s.name << " line " << i;
        EXPECT_EQ(gap.count(u'\n'), previousHard ? 1 : 0) << s.name << " line " << i;
      }
      previousEnd = line.charEndOffset;
      previousHard = line.hardBreak;
    }
    // The end of the text counts as a paragraph's end even without a line feed.
    EXPECT_TRUE(lines.back().hardBreak) << s.name;
    // A line feed left in the tail would mean that the empty line after it is missing.
    const QStringView tail = QStringView(text).sliced(previousEnd);
    EXPECT_TRUE(blank(tail) && !tail.contains(u'\n')) << s.name;
    // One line per paragraph's end: the hard breaks are the line feeds + 1.
    const auto hard = std::count_if(lines.begin(), lines.end(), [](const LineMetrics& l) { return l.hardBreak; });
    EXPECT_EQ(hard, text.count(u'\n') + 1) << s.name;
  }
}

TEST(QtTextPainter, ParagraphEndsMatchTheSignKeys) {
  for (const Sample& s : samples()) {
    TextCacheItem item(0, QStringLiteral("章"), QStringLiteral("5"), QStringLiteral("3"), std::nullopt);
    item.data = s.text;
    // Signed before the pages are cut, because the sections of those pages are expected to point
    // to a sign.
    item.signs = SectionMd5Utils::getSectionSig(item.data, item.bookId, item.chapterId);
    item.pages = Data2Paragraphs::getSplittedText(item, {kWidth, 740}, kPainterStyle, kPainterStrut);

    std::set<int> keys;
    // The key -1 names no offset in the text, so no section can end there.
    for (const auto& [key, sign] : item.signs.indexMapping)
      if (key != -1) keys.insert(key);
    std::set<int> ends;
    QString shown;
    for (const auto& page : item.pages)
      for (const auto& section : page->sections) {
        // A paragraph that runs over a page end is cut into several sections; the ends of
        // incomplete ones are no paragraph ends and would not be among the keys.
        if (section->complete) {
          ends.insert(section->charEndOffset());
          EXPECT_NE(section->sign, nullptr) << s.name << " at " << section->charEndOffset();
        }
        for (const auto& line : section->lines) shown += line->data();
      }
    EXPECT_EQ(ends, keys) << s.name;
    // The lines' texts, joined, are the text without its blanks between lines.
    QString visible = s.text;
    visible.remove(u'\n');
    // Blanks are taken out of both sides, also those inside a line. The comparison thus notices
    // other characters that are lost, doubled or out of order, but not a missing blank within a
    // line.
    const auto strip = [](QString t) {
      QString out;
      for (QChar c : t)
        if (!WhiteSpace::contains(c.unicode())) out += c;
      return out;
    };
    EXPECT_EQ(strip(shown), strip(visible)) << s.name;
  }
}

TEST(QtTextPainter, ForcedStrutGivesEveryLineTheSameHeight) {
  const double height = Data2Paragraphs::getHeight({kWidth, 740}, kPainterStrut, kPainterStyle);
  EXPECT_DOUBLE_EQ(height, 40);
  QString text;
  for (int i = 0; i < 30; ++i) text += QStringLiteral("一二三四五六七八九十\n");
  const auto painter = TextLayouter::standard().layout(text, kPainterStyle, kPainterStrut, kWidth);
  const auto& lines = painter->computeLineMetrics();
  // Ten characters of 20 plus 1.5 spacing take about 215 of the 355, so no paragraph wraps: 30
  // lines, and an empty one after the last line feed.
  ASSERT_EQ(lines.size(), 31u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(lines[i].top(), 40.0 * double(i));
    EXPECT_DOUBLE_EQ(lines[i].bottom(), 40.0 * double(i + 1));
  }
  // 18 lines of 40 fill a page of 740; pages after the first start at 10.
  TextCacheItem item;
  // The item has no signature here; cutting pages works without one. The 31 lines split into 18
  // and 13, since a 19th would need 760.
  item.data = text;
  const auto pages = Data2Paragraphs::getSplittedText(item, {kWidth, 740}, kPainterStyle, kPainterStrut);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->lines().size(), 18u);
  EXPECT_EQ(pages[1]->top, 10);
}

TEST(QtTextPainter, HitTestsInTheParagraphOfThePoint) {
  const QString text = QStringLiteral("abc\ndefgh");
  const auto painter = TextLayouter::standard().layout(text, kPainterStyle, kPainterStrut, kWidth);
  // Lines are 40 high, so y = 10 is in "abc" and y = 50 in "defgh", which starts at offset 4. A
  // point right of a line gives the line's end, 3 being the place before the line feed, and one
  // below the text stays on the last line.
  EXPECT_EQ(painter->getPositionForOffset({0, 10}), 0);
  EXPECT_EQ(painter->getPositionForOffset({1000, 10}), 3);
  EXPECT_EQ(painter->getPositionForOffset({0, 50}), 4);
  EXPECT_EQ(painter->getPositionForOffset({1000, 500}), 9);
  // No line at all, unlike the empty line that follows a final line feed.
  EXPECT_TRUE(
      TextLayouter::standard().layout(QString(), kPainterStyle, kPainterStrut, kWidth)->computeLineMetrics().empty());
}

namespace {

// Takes the one-run layout as the measure for the other. A different line count ends this helper
// only, before it indexes past the shorter list; the calling test goes on.
void expectSameLines(const QtTextPainter& parted, const QtTextPainter& whole, const char* name) {
  const auto& a = parted.computeLineMetrics();
  const auto& b = whole.computeLineMetrics();
  ASSERT_EQ(a.size(), b.size()) << name;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Exactly, not nearly: the pages cut at these values.
    EXPECT_EQ(a[i].left, b[i].left) << name << " line " << i;
    EXPECT_EQ(a[i].width, b[i].width) << name << " line " << i;
    EXPECT_EQ(a[i].baseline, b[i].baseline) << name << " line " << i;
    EXPECT_EQ(a[i].ascent, b[i].ascent) << name << " line " << i;
    EXPECT_EQ(a[i].descent, b[i].descent) << name << " line " << i;
    EXPECT_EQ(a[i].hardBreak, b[i].hardBreak) << name << " line " << i;
    EXPECT_EQ(a[i].charBeginOffset, b[i].charBeginOffset) << name << " line " << i;
    EXPECT_EQ(a[i].charEndOffset, b[i].charEndOffset) << name << " line " << i;
  }
  EXPECT_EQ(parted.height(), whole.height()) << name;
  // Hit tests find their paragraph in either half.
  for (const double y : {5.0, whole.height() / 2 + 3, whole.height() - 5}) {
    // The three heights lie in the first line, just past the middle and near the bottom, so that
    // both runs of a parted layout are asked.
    EXPECT_EQ(parted.getPositionForOffset({120, y}), whole.getPositionForOffset({120, y})) << name << " y " << y;
  }
}

}  // namespace

// A long chapter is laid out in two runs of whole paragraphs at once; the lines
// are those of one run, with and without a forced strut (natural line heights
// vary with the fonts that the emoji and Latin text fall back to).
TEST(QtTextPainter, LayingOutInPartsGivesTheLinesOfOneLayout) {
  QString text;
  // Whole samples are appended until the text is at least twice the parting length, so it may end
  // up longer. The extra line feed after each sample also puts empty paragraphs into the text.
  while (text.size() < 2 * QtTextPainter::kPartedFrom) {
    for (const Sample& s : samples()) text += s.text + u'\n';
  }
  // The strut height is not forced, so line heights may differ, and an error in moving the second
  // run down to its place would show in the baselines.
  const StrutStyle natural{.fontSize = 20.0, .leading = 0.7};
  for (const auto& [name, strut] : {std::pair{"forced strut", kPainterStrut}, std::pair{"natural heights", natural}}) {
    const QtTextPainter parted(text, kPainterStyle, strut, kWidth);
    // The last argument limits the layout to one run, as parts() confirms below.
    const QtTextPainter whole(text, kPainterStyle, strut, kWidth, 1);
    EXPECT_EQ(parted.parts(), 2) << name;
    EXPECT_EQ(whole.parts(), 1) << name;
    expectSameLines(parted, whole, name);
  }
  // The pages cut from it are the same too.
  TextCacheItem a;
  a.data = text;
  a.signs = SectionMd5Utils::getSectionSig(a.data, a.bookId, a.chapterId);
  TextCacheItem b;
  b.data = text;
  // Both items share one signature, which leaves the layouter as the difference between the two
  // cuts.
  b.signs = a.signs;
  const auto parted = Data2Paragraphs::getSplittedText(a, {kWidth, 740}, kPainterStyle, kPainterStrut);
  const auto whole =
      Data2Paragraphs::getSplittedText(b, {kWidth, 740}, kPainterStyle, kPainterStrut, QtTextLayouter(1));
  ASSERT_EQ(parted.size(), whole.size());
  for (std::size_t i = 0; i < parted.size(); ++i) {
    EXPECT_EQ(parted[i]->charBeginOffset(), whole[i]->charBeginOffset()) << "page " << i;
    EXPECT_EQ(parted[i]->charEndOffset(), whole[i]->charEndOffset()) << "page " << i;
  }
}

// Where no line feed follows the middle but the last one, there is nothing to
// cut: one run, whatever the length.
TEST(QtTextPainter, ATextWithoutALaterParagraphIsLaidOutInOneRun) {
  // The short text has kPartedFrom - 3 + 2 units, one below the limit. In the last case the line
  // feed lies just behind the middle with text after it, which makes a cut possible; a line feed
  // at the very end has nothing after it for a second run.
  const struct {
    const char* name;
    QString text;
    int parts;
  } cases[] = {
      {"short", QString(QtTextPainter::kPartedFrom - 3, QChar(u'字')) + QStringLiteral("\n字"), 1},
      {"one paragraph", QString(QtTextPainter::kPartedFrom + 10, QChar(u'字')), 1},
      {"ending in its only line feed", QString(QtTextPainter::kPartedFrom, QChar(u'字')) + u'\n', 1},
      {"two paragraphs",
       QString(QtTextPainter::kPartedFrom / 2 + 10, QChar(u'字')) + u'\n' +
           QString(QtTextPainter::kPartedFrom / 2, QChar(u'字')),
       2},
  };
  for (const auto& c : cases) {
    const QtTextPainter parted(c.text, kPainterStyle, kPainterStrut, kWidth);
    EXPECT_EQ(parted.parts(), c.parts) << c.name;
    expectSameLines(parted, QtTextPainter(c.text, kPainterStyle, kPainterStrut, kWidth, 1), c.name);
  }
}
