/*
 * Checks the cursor that follows a spoken character through pages and their sections. Book builds
 * the pages from bare ranges and owns them, and PageSourceConvert works on pointers to them. Each
 * call to updatePageIndex starts from the place the last call left, so the steps form one walk and
 * can't be reordered.
 */
#include "pages/player/page_source_convert.h"

#include "common/utils/turn/text/paragraphs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pages of sections, each section one line over [begin, end).
struct Book {
  std::vector<std::unique_ptr<Paragraphs>> pages;

  // The pages get no chapter item, since the cursor is tested on the line ranges alone.
  explicit Book(const std::vector<std::vector<std::pair<int, int>>>& layout) {
    for (const auto& sections : layout) {
      auto page = std::make_unique<Paragraphs>(nullptr, 0);
      for (auto [begin, end] : sections) {
        auto section = std::make_unique<Section>(page.get());
        section->lines.push_back(std::make_unique<Line>(section.get(), QPointF(), QPointF(), false, begin, end, false));
        page->sections.push_back(std::move(section));
      }
      pages.push_back(std::move(page));
    }
  }
  std::vector<Paragraphs*> pointers() const { return pagePointers(pages); }
};

TEST(PageSourceConvertTest, MovesOnlyAsFarAsTheSpokenCharacterNeeds) {
  // Page 0: [0,10) [10,20); page 1: [20,30) [30,40); page 2: [40,50).
  const Book book({{{0, 10}, {10, 20}}, {{20, 30}, {30, 40}}, {{40, 50}}});
  struct Step {
    const char* name;
    int offset;
    bool changed;
    int page, section;
  };
  // The end of a page counts as part of it: 20 keeps the cursor on page 0, section 1, although
  // page 1 starts at 20, and only 21 moves it on. An offset beyond the last page, such as 80,
  // returns false and leaves the cursor on page 1, section 1.
  const std::vector<Step> steps = {
      {"the first character of the current page stays put", 0, false, 0, 0},
      {"inside the current section: nothing to announce", 5, false, 0, 0},
      {"the next section on the page", 12, true, 0, 1},
      {"an offset equal to the page's end stays on it", 20, false, 0, 1},
      {"after the end: the first later page whose end lies beyond", 21, true, 1, 0},
      {"two pages on", 45, true, 2, 0},
      {"back to an earlier page, nearest first", 31, true, 1, 1},
      {"beyond the last page the cursor keeps its place", 80, false, 1, 1},
  };
  PageSourceConvert convert;
  convert.pages = book.pointers();
  for (const Step& s : steps) {
    EXPECT_EQ(convert.updatePageIndex(s.offset), s.changed) << s.name;
    EXPECT_EQ(convert.pageIndex, s.page) << s.name;
    EXPECT_EQ(convert.sectionIndex, s.section) << s.name;
  }
  // Offset 3 lies inside the book, yet after the reset it changes nothing and there is no current
  // page.
  convert.reset();
  EXPECT_FALSE(convert.updatePageIndex(3));
  EXPECT_EQ(convert.page(), nullptr);
}

}  // namespace
