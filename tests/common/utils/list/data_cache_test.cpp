/*
 * Builds small caches of chapter items and checks which item covers a list position, what a purge
 * leaves of the kept chapter, and what the change signal carries. Each test fills a cache of its
 * own through the item helper, so no state passes between tests.
 */
#include "common/utils/list/data_cache.h"

#include "common/utils/list/text_cache_item.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

std::unique_ptr<TextCacheItem> item(int chapterIndex, int start = 0, int count = 0, int pages = 0) {
  auto made = std::make_unique<TextCacheItem>(chapterIndex, QStringLiteral("第%1章").arg(chapterIndex),
                                              QString::number(100 + chapterIndex), QStringLiteral("b1"), std::nullopt);
  made->data = QStringLiteral("text");
  made->start = start;
  made->count = count;
  // Pages point back at their item by raw pointer, which stays good as the unique_ptr is moved
  // into the cache.
  for (int i = 0; i < pages; ++i) made->pages.push_back(std::make_unique<Paragraphs>(made.get(), i * 100.0));
  return made;
}

TEST(DataCache, FindsTheItemCoveringAnEntry) {
  DataCache<TextCacheItem> cache;
  // Chapter 4: entries 0..2, its tag removed by the append; chapter 5: entries 3..6, tag at 7.
  cache.add(item(4, 0, 3));
  cache.add(item(5, 3, 4));
  cache.add(item(6));  // not converted yet
  struct Case {
    int position;
    int chapter;  // -1: none
  };
  // An item's end is exclusive: 0 + 3 = 3 already belongs to chapter 5, and 3 + 4 = 7 to none.
  // Chapter 6, with start 0 and count 0, must not claim position 0.
  for (Case c : {Case{0, 4}, {2, 4}, {3, 5}, {6, 5}, {7, -1}, {-1, -1}}) {
    CacheItem* found = cache.findDataCacheByIndex(c.position);
    EXPECT_EQ(found ? found->chapterIndex : -1, c.chapter) << "position " << c.position;
  }
}

TEST(DataCache, PurgeKeepsOneChapterUnconverted) {
  DataCache<TextCacheItem> cache;
  cache.purge(3);
  EXPECT_TRUE(cache.isEmpty());

  cache.add(item(2, 0, 5, 2));
  cache.add(item(3, 5, 9, 3));
  cache.add(item(4, 14, 2, 1));
  cache.index = 2;
  EXPECT_EQ(cache.itemAt(cache.index - 1)->chapterIndex, 3);
  // Pages of all items are joined: 2 + 3 + 1 = 6.
  EXPECT_EQ(getParagraphs(cache).size(), 6u);

  cache.purge(3);
  ASSERT_EQ(cache.size(), 1);
  EXPECT_EQ(cache.index, 0);
  // The index is now 0, so this asks for item -1, which must give null.
  EXPECT_EQ(cache.itemAt(cache.index - 1), nullptr);
  const TextCacheItem* kept = cache.last();
  EXPECT_EQ(kept->chapterIndex, 3);
  EXPECT_EQ(kept->start, 0);
  EXPECT_EQ(kept->count, 0);
  EXPECT_TRUE(kept->pages.empty());
  EXPECT_EQ(kept->data, QStringLiteral("text")) << "the text stays for the new layout";
  EXPECT_EQ(cache.findDataCacheByChapterIndexId(3).size(), 1u);
  EXPECT_TRUE(cache.findDataCacheByChapterIndexId(2).empty());
}

TEST(DataCache, AnnouncesEveryChange) {
  DataCache<TextCacheItem> cache;
  QSignalSpy spy(&cache, &DataCacheBase::changes);
  cache.refresh(true, RefreshType::refresh);
  cache.refresh(false, RefreshType::refreshPage);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].value<LoadChapterState>(), (LoadChapterState{RefreshType::refresh, true}));
  EXPECT_EQ(spy[1][0].value<LoadChapterState>(), (LoadChapterState{RefreshType::refreshPage, false}));
}

}  // namespace
