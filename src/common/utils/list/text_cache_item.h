#pragma once
// A loaded novel chapter: its text, the paragraph signs of that text, and the
// pages laid out from it (empty until converted).

#include "common/utils/list/cache_item.h"
#include "common/utils/section/section_md5.h"
#include "common/utils/turn/text/paragraphs.h"

#include <memory>
#include <vector>

class TextCacheItem final : public CacheItem {
 public:
  using CacheItem::CacheItem;

  QString data;  // the chapter text
  SectionSignCaches signs;
  std::vector<std::unique_ptr<Paragraphs>> pages;

  // The bottom of the last page; 0 without pages.
  double bottom() const { return pages.empty() ? 0 : pages.back()->bottom; }

  void reset() override {
    CacheItem::reset();
    pages.clear();
  }
  void dispose() override { pages.clear(); }
};
