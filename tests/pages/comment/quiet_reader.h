#pragma once
// A reader for the paragraph comment controller: nothing loaded, and a cache
// that only announces its redraws.

#include "common/utils/list/read_controller.h"

namespace comment_testing {

class EmptyCache : public DataCacheBase {
 public:
  int size() const override { return 0; }
  CacheItem* itemAt(int) const override { return nullptr; }
  void clear() override {}
  void purge(int) override {}
};

class QuietReader : public ReadController {
 public:
  DataCacheBase& dataCache() override { return cache; }
  QCoro::Task<bool> loadChapter(int, RefreshType) override { co_return false; }
  EmptyCache cache;
};

}  // namespace comment_testing
