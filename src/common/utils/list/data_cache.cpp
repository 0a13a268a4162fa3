/*
 * Searches the loaded items by chapter or by entry position, and gathers their pages.
 */
#include "common/utils/list/data_cache.h"

#include "common/utils/list/text_cache_item.h"

std::vector<CacheItem*> DataCacheBase::findDataCacheByChapterIndexId(int chapterIndex) const {
  std::vector<CacheItem*> found;
  for (int i = 0; i < size(); ++i) {
    if (itemAt(i)->chapterIndex == chapterIndex) found.push_back(itemAt(i));
  }
  return found;
}

CacheItem* DataCacheBase::findDataCacheByIndex(int position) const {
  for (int i = 0; i < size(); ++i) {
    CacheItem* item = itemAt(i);
    // Both ends count: start 12 with count 5 covers 12 to 16. An item with count 0 covers nothing
    // and is passed over.
    if (item->start <= position && position <= item->start + item->count - 1) return item;
  }
  return nullptr;
}

std::vector<Paragraphs*> getParagraphs(const DataCache<TextCacheItem>& cache) {
  // The pointers are borrowed: the items keep owning the pages.
  std::vector<Paragraphs*> pages;
  for (const auto& item : cache.items()) {
    for (const auto& page : item->pages) pages.push_back(page.get());
  }
  return pages;
}
