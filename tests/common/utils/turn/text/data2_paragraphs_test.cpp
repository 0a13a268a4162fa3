#include "common/utils/turn/text/data2_paragraphs.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/text/fake_text_layouter.h"
#include "common/utils/turn/text/style_reander.h"

#include <gtest/gtest.h>

namespace {

// Font size 20 and leading 1: pages after the first start 10 down. The fake
// gives lines of 10 units (advance 10, width 100) and 40 high; a page of 200
// holds five.
const TextStyle kColumnStyle{.fontSize = 20.0, .letterSpacing = 1.5};
const StrutStyle kColumnStrut{.fontSize = 20.0, .height = 1.0, .leading = 1.0, .forceStrutHeight = true};
const FakeTextLayouter kFake;
constexpr double kColumnW = 100;
constexpr double kColumnH = 200;

std::unique_ptr<TextCacheItem> chapterOf(const QString& text) {
  auto item = std::make_unique<TextCacheItem>(0, QStringLiteral("第一章"), QStringLiteral("12"), QStringLiteral("7"),
                                              std::nullopt);
  item->data = text;
  item->signs = SectionMd5Utils::getSectionSig(text, item->bookId, item->chapterId);
  return item;
}

QString units(int n, char16_t c = u'字') { return QString(n, QChar(c)); }

std::vector<std::unique_ptr<Paragraphs>> paginate(TextCacheItem& item, double height = kColumnH) {
  return Data2Paragraphs::getSplittedText(item, {kColumnW, height}, kColumnStyle, kColumnStrut, kFake);
}

bool isCommentSection(const Section& s) {
  return s.lines.size() == 1 && dynamic_cast<const CommentsLine*>(s.lines.front().get()) != nullptr;
}

}  // namespace

// Paragraphs of 25, 45, 5 and 10 units: lines 0-2, 3-7, 8 and 9. The second
// paragraph runs from page 1 onto page 2; the last line ends exactly at page
// 2's limit, so the comments tile needs a page of its own.
TEST(Data2Paragraphs, CutsLinesIntoPages) {
  const auto item = chapterOf(units(25) + u'\n' + units(45) + u'\n' + units(5) + u'\n' + units(10));
  const auto pages = paginate(*item);
  ASSERT_EQ(pages.size(), 3u);

  const Paragraphs& p1 = *pages[0];
  EXPECT_EQ(p1.top, 0);
  EXPECT_EQ(p1.bottom, kColumnH);
  ASSERT_EQ(p1.sections.size(), 2u);
  const Section& s1 = *p1.sections[0];
  EXPECT_EQ(s1.begin, QPointF(0, 0));
  EXPECT_EQ(s1.end, QPointF(50, 120));
  EXPECT_TRUE(s1.complete);
  EXPECT_EQ(s1.lines.size(), 3u);
  EXPECT_EQ(s1.sign, item->signs.signAt(25));
  const Section& s2 = *p1.sections[1];
  EXPECT_EQ(s2.begin, QPointF(0, 120));
  EXPECT_EQ(s2.end, QPointF(kColumnW, kColumnH));
  EXPECT_FALSE(s2.complete);
  EXPECT_EQ(s2.lines.size(), 2u);
  EXPECT_EQ(p1.charBeginOffset(), 0);
  EXPECT_EQ(p1.charEndOffset(), 46);

  // Page 2 starts half a leading down; its limit is counted from its first line.
  const Paragraphs& p2 = *pages[1];
  EXPECT_EQ(p2.top, 10);
  EXPECT_EQ(p2.bottom, kColumnH);
  ASSERT_EQ(p2.sections.size(), 3u);
  const Section& s2b = *p2.sections[0];
  EXPECT_EQ(s2b.begin, QPointF(0, 10));
  EXPECT_EQ(s2b.end, QPointF(50, 130));
  EXPECT_TRUE(s2b.complete);
  ASSERT_EQ(s2b.lines.size(), 3u);
  EXPECT_EQ(s2b.lines[0]->begin, QPointF(0, 10));
  EXPECT_EQ(s2b.lines[0]->end, QPointF(100, 50));
  // Both parts of the paragraph carry its sign.
  ASSERT_NE(s2b.sign, nullptr);
  EXPECT_EQ(s2b.sign, item->signs.signAt(71));
  EXPECT_EQ(s2.sign, s2b.sign);
  EXPECT_EQ(p2.sections[2]->end, QPointF(100, 210));  // below kColumnH by the half leading
  EXPECT_EQ(p2.charBeginOffset(), 46);
  EXPECT_EQ(p2.charEndOffset(), 88);

  const Paragraphs& p3 = *pages[2];
  EXPECT_EQ(p3.top, 0);
  EXPECT_EQ(p3.bottom, kColumnH);
  ASSERT_EQ(p3.sections.size(), 1u);
  EXPECT_TRUE(isCommentSection(*p3.sections[0]));
  EXPECT_EQ(p3.sections[0]->sign, item->signs.signAt(-1));
  EXPECT_EQ(p3.sections[0]->sign->sign, QStringLiteral("7_12"));
  EXPECT_EQ(p3.charBeginOffset(), -1);
  EXPECT_EQ(p3.charEndOffset(), -1);

  // Every record reaches its owners.
  for (const auto& page : pages) {
    EXPECT_EQ(page->cacheItem, item.get());
    for (const auto& section : page->sections) {
      EXPECT_EQ(section->paragraphs, page.get());
      for (const auto& line : section->lines) EXPECT_EQ(line->section, section.get());
    }
  }
  EXPECT_EQ(p2.sections[1]->lines[0]->data(), units(5));
}

TEST(Data2Paragraphs, AParagraphOverSeveralPagesKeepsOneSign) {
  // 160 units: 16 lines over four pages (5, 5, 5, 1).
  const auto item = chapterOf(units(160) + u'\n' + units(3));
  const auto pages = paginate(*item);
  ASSERT_EQ(pages.size(), 4u);
  const SectionSignPtr sign = item->signs.signAt(160);
  ASSERT_NE(sign, nullptr);
  for (int i = 0; i < 3; ++i) {
    const Section& part = *pages[i]->sections[0];
    EXPECT_FALSE(part.complete) << i;
    EXPECT_EQ(part.end, QPointF(kColumnW, kColumnH)) << i;
    EXPECT_EQ(part.sign, sign) << i;
  }
  EXPECT_TRUE(pages[3]->sections[0]->complete);
  EXPECT_EQ(pages[3]->sections[0]->sign, sign);
  EXPECT_EQ(pages[3]->sections[1]->sign, item->signs.signAt(164));
  EXPECT_TRUE(isCommentSection(*pages[3]->sections[2]));
}

TEST(Data2Paragraphs, AParagraphThatDoesNotStartOnAPageLeavesAnEmptyPart) {
  // The first paragraph fills page 1 exactly; the second opens its section
  // there before its first line is found not to fit.
  const auto item = chapterOf(units(50) + u'\n' + units(5));
  const auto pages = paginate(*item);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0]->sections.size(), 2u);
  const Section& empty = *pages[0]->sections[1];
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(empty.begin, QPointF(0, 200));
  EXPECT_EQ(empty.end, QPointF(kColumnW, kColumnH));
  EXPECT_EQ(empty.charBeginOffset(), -1);
  EXPECT_EQ(empty.sign, item->signs.signAt(56));
  EXPECT_EQ(pages[1]->sections[0]->sign, empty.sign);
  EXPECT_EQ(pages[0]->charEndOffset(), 50);
}

TEST(Data2Paragraphs, BreaksOnlyALineAtLeastTheToleranceOverTheLimit) {
  // Five lines end at 200; the page is a hair shorter.
  const auto item = chapterOf(units(50));
  struct Case {
    double height;
    std::size_t linesOnFirstPage;
  };
  const Case cases[] = {{200, 5}, {200 - 0.5e-10, 5}, {200 - 2e-10, 4}, {199, 4}};
  for (const Case& c : cases) {
    const auto pages = paginate(*item, c.height);
    EXPECT_EQ(pages[0]->lines().size(), c.linesOnFirstPage) << c.height;
  }
}

TEST(Data2Paragraphs, TheCommentsTileTakesANewPageOnlyWhenItDoesNotFit) {
  struct Case {
    int units;
    std::size_t pages;
  };
  // 30 units end at 120 (+50 fits), 40 at 160 (+50 does not), 50 fill the page.
  const Case cases[] = {{30, 1}, {40, 2}, {50, 2}};
  for (const Case& c : cases) {
    const auto item = chapterOf(units(c.units));
    const auto pages = paginate(*item);
    ASSERT_EQ(pages.size(), c.pages) << c.units;
    EXPECT_TRUE(isCommentSection(*pages.back()->sections.back())) << c.units;
    EXPECT_EQ(pages.back()->top, 0) << c.units;
    EXPECT_EQ(pages.back()->bottom, kColumnH) << c.units;
  }
  // A last line ending 50 above the limit exactly still fits the tile.
  const auto exact = chapterOf(units(30));
  EXPECT_EQ(Data2Paragraphs::getSplittedText(*exact, {kColumnW, 170}, kColumnStyle, kColumnStrut, kFake).size(), 1u);
}

TEST(Data2Paragraphs, EmptyText) {
  const auto item = chapterOf(QString());
  const auto pages = paginate(*item);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0]->sections.size(), 1u);
  EXPECT_TRUE(isCommentSection(*pages[0]->sections[0]));
  EXPECT_EQ(pages[0]->sections[0]->sign->sign, QStringLiteral("7_12"));
  EXPECT_EQ(pages[0]->charBeginOffset(), -1);
  EXPECT_EQ(pages[0]->bottom, kColumnH);

  // A page lower than the tile: the first page stays empty.
  const auto low = Data2Paragraphs::getSplittedText(*item, {kColumnW, 40}, kColumnStyle, kColumnStrut, kFake);
  ASSERT_EQ(low.size(), 2u);
  EXPECT_TRUE(low[0]->sections.empty());
  EXPECT_EQ(low[0]->bottom, 40);
  EXPECT_TRUE(isCommentSection(*low[1]->sections[0]));
}

TEST(Data2Paragraphs, MarksFullLines) {
  // Hard-break lines 9 units (10 short of the width) and 8 units (20 short);
  // a wrapped line fills the width but ends no paragraph.
  const auto item = chapterOf(units(9) + u'\n' + units(8) + u'\n' + units(12));
  const auto pages = paginate(*item);
  const std::vector<Line*> lines = pages[0]->lines();
  ASSERT_EQ(lines.size(), 4u);  // 9 | 8 | 10 + 2; the tile goes to a page of its own
  EXPECT_TRUE(lines[0]->full);
  EXPECT_FALSE(lines[1]->full);
  EXPECT_FALSE(lines[2]->full);
  EXPECT_FALSE(lines[2]->hardBreak);
  EXPECT_FALSE(lines[3]->full);
  EXPECT_EQ(lines[0]->buidStyle().letterSpacing, 0.0);
  EXPECT_FALSE(lines[1]->buidStyle().letterSpacing.has_value());
}

TEST(Data2Paragraphs, HardBreakWithoutSignLeavesTheSectionUnsigned) {
  // A text without a line feed has no paragraph signs at all.
  const auto item = chapterOf(units(5));
  const auto pages = paginate(*item);
  EXPECT_TRUE(pages[0]->sections[0]->complete);
  EXPECT_EQ(pages[0]->sections[0]->sign, nullptr);
  EXPECT_TRUE(pages[0]->lines()[0]->buildSpan().size() == 1);
}

TEST(Data2Paragraphs, ScrollBlock) {
  const auto item = chapterOf(units(15) + u'\n' + units(4));
  const auto block = Data2Paragraphs::getOneParagraphsSplittedText(*item, {kColumnW, kColumnH}, kColumnStyle,
                                                                   kColumnStrut, 300, 45, kFake);
  EXPECT_EQ(block->top, 300);
  EXPECT_EQ(block->bottom, 300 + 3 * 45 + 45);
  ASSERT_EQ(block->sections.size(), 3u);
  const Section& first = *block->sections[0];
  EXPECT_EQ(first.begin, QPointF(0, 300));
  ASSERT_EQ(first.lines.size(), 2u);
  EXPECT_EQ(first.lines[1]->begin, QPointF(0, 340));  // the layout's own top
  EXPECT_EQ(first.lines[1]->end, QPointF(50, 390));   // the probe height's grid
  EXPECT_EQ(first.end, QPointF(50, 390));
  EXPECT_EQ(first.sign, item->signs.signAt(15));
  EXPECT_EQ(block->sections[1]->end, QPointF(40, 435));
  const Section& comments = *block->sections[2];
  EXPECT_TRUE(isCommentSection(comments));
  EXPECT_EQ(static_cast<const CommentsLine&>(*comments.lines[0]).higth, 45);
  EXPECT_EQ(block->charBeginOffset(), 0);
  EXPECT_EQ(block->charEndOffset(), 20);
}

TEST(Data2Paragraphs, LineHeightIsTheProbeHeight) {
  EXPECT_EQ(Data2Paragraphs::getHeight({kColumnW, kColumnH}, kColumnStrut, kColumnStyle, kFake), 40);
}

TEST(Paragraphs, LookupsAreStrictAtTheEdges) {
  const auto item = chapterOf(units(25) + u'\n' + units(45) + u'\n' + units(5) + u'\n' + units(10));
  const auto pages = paginate(*item);
  const std::vector<Paragraphs*> all = pagePointers(pages);

  // Page 1 spans (0, 200), page 2 (10, 200).
  EXPECT_EQ(Paragraphs::findParagraphs(all, 0), nullptr);
  EXPECT_EQ(Paragraphs::findParagraphs(all, 0.5), pages[0].get());
  EXPECT_EQ(Paragraphs::findParagraphs(all, 200), nullptr);
  EXPECT_EQ(Paragraphs::findParagraphs(all, 5, 100), pages[0].get());
  EXPECT_EQ(Paragraphs::findParagraphs(all, 5, 200), nullptr);

  const auto& sections = pages[0]->sections;  // (0, 120) and (120, 200)
  EXPECT_EQ(Section::findSection(sections, 0), nullptr);
  EXPECT_EQ(Section::findSection(sections, 60), sections[0].get());
  EXPECT_EQ(Section::findSection(sections, 120), nullptr);
  EXPECT_EQ(Section::findSection(sections, 120.5), sections[1].get());
  EXPECT_EQ(Section::findSection(sections, 200), nullptr);

  // A selection on page 1 from inside its first paragraph to inside its second.
  const std::vector<Paragraphs*> first{pages[0].get()};
  EXPECT_EQ(Paragraphs::findSectionsBySelect(first, {0, 50}, {0, 150}),
            (std::vector<Section*>{sections[0].get(), sections[1].get()}));
  // Both ends on a section edge touch neither of its neighbours.
  EXPECT_EQ(Paragraphs::findSectionsBySelect(first, {0, 120}, {0, 120}), (std::vector<Section*>{}));
  // A range that holds a section whole.
  EXPECT_EQ(Paragraphs::findSectionsBySelect(first, {0, -1}, {0, 130}),
            (std::vector<Section*>{sections[0].get(), sections[1].get()}));

  // Lines: strictly overlapping the range's height.
  const std::vector<Line*> lines = StyleReander::findLine({0, 40}, {0, 80.5}, first);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->charBeginOffset(), 10);
  EXPECT_EQ(lines[1]->charBeginOffset(), 20);
}

TEST(StyleReander, UnderlinesASelectionOverSeveralLines) {
  const auto item = chapterOf(units(25) + u'\n' + units(45));
  const auto pages = paginate(*item);
  // The page view looks up its own page only: pages share page coordinates.
  const std::vector<Paragraphs*> all{pages[0].get()};
  // From x 30 on line 0 to x 40 on line 3 (the second paragraph's first line).
  StyleReander::reanderUnderline(all, kColumnStyle, kColumnStrut, kColumnW, {30, 20}, {40, 130}, kFake);
  const std::vector<Line*> lines = pages[0]->lines();
  EXPECT_EQ(lines[0]->inLineStyle, (std::vector<InLineStyle>{{3, 10, InLineStyle::underline}}));
  EXPECT_EQ(lines[1]->inLineStyle, (std::vector<InLineStyle>{{0, 10, InLineStyle::underline}}));
  EXPECT_EQ(lines[2]->inLineStyle, (std::vector<InLineStyle>{{0, 5, InLineStyle::underline}}));
  EXPECT_EQ(lines[3]->inLineStyle, (std::vector<InLineStyle>{{0, 4, InLineStyle::underline}}));
  EXPECT_TRUE(lines[4]->inLineStyle.empty());

  // Within one line.
  StyleReander::reanderUnderline(all, kColumnStyle, kColumnStrut, kColumnW, {20, 170}, {70, 175}, kFake);
  EXPECT_EQ(lines[4]->inLineStyle, (std::vector<InLineStyle>{{2, 7, InLineStyle::underline}}));
  // Nowhere: nothing changes.
  StyleReander::reanderUnderline(all, kColumnStyle, kColumnStrut, kColumnW, {0, 900}, {0, 950}, kFake);
  EXPECT_EQ(lines[4]->inLineStyle.size(), 1u);
}

TEST(StyleReander, SpansKeepBlanksPlainAndShowTheLastJoinedStyle) {
  const TextStyle base;
  TextStyle underline;
  underline.underline = true;
  TextStyle highlight;
  highlight.backgroundColor = QColor::fromRgba(StyleReander::kHighlightColor);
  using K = TextSpan::Kind;

  // Leading blanks form their own plain span even under an underline from 0.
  EXPECT_EQ(
      StyleReander::reander(base, {{0, 4, InLineStyle::underline}}, u"\u3000\u3000正文本"),
      (std::vector<TextSpan>{{K::text, 0, 2, base, {}}, {K::text, 2, 4, underline, {}}, {K::text, 4, 5, base, {}}}));
  // No styles: the rest is one span.
  EXPECT_EQ(StyleReander::reander(base, {}, u" 正文"),
            (std::vector<TextSpan>{{K::text, 0, 1, base, {}}, {K::text, 1, 3, base, {}}}));
  // Overlap: where both are active the one that joined last shows.
  EXPECT_EQ(
      StyleReander::reander(base, {{0, 4, InLineStyle::underline}, {2, 6, InLineStyle::background}}, u"一二三四五六七"),
      (std::vector<TextSpan>{{K::text, 0, 2, underline, {}},
                             {K::text, 2, 4, highlight, {}},
                             {K::text, 4, 6, highlight, {}},
                             {K::text, 6, 7, base, {}}}));
  // Styles that join at one position join in list order.
  EXPECT_EQ(StyleReander::reander(base, {{2, 6, InLineStyle::background}, {2, 4, InLineStyle::underline}},
                                  u"一二三四五六七")[1],
            (TextSpan{K::text, 2, 4, underline, {}}));
  // A style to the very end leaves no plain tail.
  EXPECT_EQ(StyleReander::reander(base, {{1, 3, InLineStyle::underline}}, u"一二三"),
            (std::vector<TextSpan>{{K::text, 0, 1, base, {}}, {K::text, 1, 3, underline, {}}}));
}

TEST(Line, BuildsSpansWithTheCommentBubbleOfACommentedParagraph) {
  const auto item = chapterOf(units(12) + u'\n' + units(3));
  const auto pages = paginate(*item);
  const std::vector<Line*> lines = pages[0]->lines();
  Line& last = *lines[1];
  ASSERT_TRUE(last.hardBreak);
  EXPECT_EQ(last.buildSpan().size(), 1u);
  last.section->sign->num = 2;
  const std::vector<TextSpan> spans = last.buildSpan();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].kind, TextSpan::Kind::commentBubble);
  EXPECT_EQ(spans[1].sign, last.section->sign);
  EXPECT_EQ(lines[0]->buildSpan().size(), 1u);  // not a hard break

  // The follow-along highlight comes after the underlines.
  last.inLineStyle.push_back({0, 2, InLineStyle::underline});
  last.readingStyle.push_back({1, 2, InLineStyle::background});
  const std::vector<TextSpan> styled = last.buildSpan();
  ASSERT_GE(styled.size(), 2u);
  EXPECT_EQ(styled[1].start, 1);
  EXPECT_EQ(styled[1].style.backgroundColor, QColor::fromRgba(StyleReander::kHighlightColor));
}

TEST(Paragraphs, TextForms) {
  const auto item = chapterOf(units(3) + u'\n' + units(2));
  const auto pages = paginate(*item);
  Line& line = *pages[0]->sections[0]->lines[0];
  line.inLineStyle.push_back({0, 2, InLineStyle::underline});
  EXPECT_EQ(line.toString(),
            QStringLiteral("Line{begin: Offset(0.0, 0.0), end: Offset(30.0, 40.0), complete: false, inLineStyle: "
                           "[InLineStyle{start: 0, end: 2}]}"));
  EXPECT_EQ(pages[0]->sections[1]->toString(),
            QStringLiteral("Section{begin: Offset(0.0, 40.0), end: Offset(20.0, 80.0), complete: true, "
                           "lines:[Line{begin: Offset(0.0, 40.0), end: Offset(20.0, 80.0), complete: false, "
                           "inLineStyle: []}], charBeginOffset:4, charEndOffset:6}"));
  EXPECT_TRUE(pages[0]->toString().startsWith(QStringLiteral("Paragraphs{sections: [Section{")));
  EXPECT_TRUE(pages[0]->toString().endsWith(QStringLiteral(", top: 0.0, charBeginOffset:0, charEndOffset:6}")));
}

TEST(TextCacheItem, BottomAndReset) {
  const auto item = chapterOf(units(80));
  EXPECT_EQ(item->bottom(), 0);
  item->pages = paginate(*item);
  item->count = 3;
  item->start = 9;
  EXPECT_EQ(item->bottom(), kColumnH);
  item->reset();
  EXPECT_TRUE(item->pages.empty());
  EXPECT_EQ(item->count, 0);
  EXPECT_EQ(item->start, 0);
}
