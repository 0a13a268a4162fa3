/*
 * Keeps a page index and a section index over a list of pages and moves them to follow a character
 * offset. The search starts at the current place and runs backwards or forwards, first over pages
 * and then over the sections of the page it reached. When no candidate fits, the index stays where
 * it was. The page pointers are borrowed and are not deleted here.
 */
#include "pages/player/page_source_convert.h"

#include "common/utils/turn/text/paragraphs.h"

#include <algorithm>

void PageSourceConvert::reset() {
  pages.clear();
  pageIndex = 0;
  sectionIndex = 0;
}

Paragraphs* PageSourceConvert::page() const {
  return pageIndex >= 0 && pageIndex < static_cast<int>(pages.size()) ? pages[static_cast<size_t>(pageIndex)] : nullptr;
}

Section* PageSourceConvert::section() const {
  Paragraphs* p = page();
  if (!p || sectionIndex < 0 || sectionIndex >= static_cast<int>(p->sections.size())) return nullptr;
  return p->sections[static_cast<size_t>(sectionIndex)].get();
}

bool PageSourceConvert::updatePageIndex(int offset) {
  if (pages.empty()) return false;
  bool changed = false;
  // The indices are public and the list can be replaced, so the index is brought into range before
  // it is used.
  pageIndex = std::clamp(pageIndex, 0, static_cast<int>(pages.size()) - 1);
  const Paragraphs* current = pages[static_cast<size_t>(pageIndex)];
  if (offset < current->charBeginOffset()) {
    for (int i = pageIndex - 1; i >= 0; --i) {
      if (pages[static_cast<size_t>(i)]->charBeginOffset() <= offset) {
        pageIndex = i;
        // The old section index belonged to another page, so the section search starts again from
        // the first one.
        sectionIndex = 0;
        changed = true;
        break;
      }
    }
  } else if (offset > current->charEndOffset()) {
    for (int i = pageIndex + 1; i < static_cast<int>(pages.size()); ++i) {
      if (pages[static_cast<size_t>(i)]->charEndOffset() > offset) {
        pageIndex = i;
        sectionIndex = 0;
        changed = true;
        break;
      }
    }
  }
  const Paragraphs* now = pages[static_cast<size_t>(pageIndex)];
  const int count = static_cast<int>(now->sections.size());
  // A page without sections can still report that the page itself changed.
  if (count == 0) return changed;
  sectionIndex = std::clamp(sectionIndex, 0, count - 1);
  const Section* section = now->sections[static_cast<size_t>(sectionIndex)].get();
  if (offset < section->charBeginOffset()) {
    for (int i = sectionIndex - 1; i >= 0; --i) {
      if (now->sections[static_cast<size_t>(i)]->charBeginOffset() <= offset) {
        sectionIndex = i;
        return true;
      }
    }
  } else if (offset > section->charEndOffset()) {
    // Both ends count as inside the current section: with one spanning 10 to 20, offset 20 stays,
    // while 21 moves to the first later section that ends after 21.
    for (int i = sectionIndex + 1; i < count; ++i) {
      if (now->sections[static_cast<size_t>(i)]->charEndOffset() > offset) {
        sectionIndex = i;
        return true;
      }
    }
  }
  return changed;
}
