#pragma once
// A cursor over the novel reader's pages: which page, and which section on it,
// hold the character being spoken. It moves only as far as it must, so an offset
// that stays inside the current section reports no change.

#include <vector>

class Paragraphs;
class Section;

class PageSourceConvert {
 public:
  std::vector<Paragraphs*> pages;
  int pageIndex = 0;
  int sectionIndex = 0;

  void reset();
  // Moves to the page and section holding `offset`; true when either changed.
  bool updatePageIndex(int offset);
  Paragraphs* page() const;
  Section* section() const;
};
