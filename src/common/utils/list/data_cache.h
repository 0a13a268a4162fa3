#pragma once
// A reader's loaded chapters, in load order. Every change is announced on
// `changes`, which the active mode's converter follows.

#include "common/utils/list/cache_item.h"
#include "common/utils/list/refresh_type.h"

#include <QObject>

#include <memory>
#include <vector>

class Paragraphs;
class TextCacheItem;

// What is the same for every kind of item; the paragraph comment controller
// and the bottom pop-up see only this.
class DataCacheBase : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The item that the novel converters convert next; the comic reader never moves it.
  int index = 0;

  // Announces a change.
  void refresh(bool toStart, RefreshType type) { emit changes(LoadChapterState{type, toStart}); }

  virtual int size() const = 0;
  virtual CacheItem* itemAt(int i) const = 0;
  bool isEmpty() const { return size() == 0; }
  CacheItem* lastItem() const { return isEmpty() ? nullptr : itemAt(size() - 1); }

  // Disposes every item and empties the cache; `index` becomes 0.
  virtual void clear() = 0;
  // Keeps only the items of that chapter, unconverted, at `index` 0 (before a
  // change of mode or font size).
  virtual void purge(int chapterIndex) = 0;

  std::vector<CacheItem*> findDataCacheByChapterIndexId(int chapterIndex) const;
  // The first item whose entries cover `position` of the entry list, or null.
  CacheItem* findDataCacheByIndex(int position) const;

 signals:
  void changes(LoadChapterState state);
};

template <typename T>
class DataCache final : public DataCacheBase {
 public:
  using DataCacheBase::DataCacheBase;
  ~DataCache() override { clear(); }

  const std::vector<std::unique_ptr<T>>& items() const { return items_; }
  int size() const override { return static_cast<int>(items_.size()); }
  T* itemAt(int i) const override { return i >= 0 && i < size() ? items_[static_cast<size_t>(i)].get() : nullptr; }
  T* last() const { return static_cast<T*>(lastItem()); }

  T* add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }

  void clear() override {
    for (auto& item : items_) {
      if (item) item->dispose();
    }
    items_.clear();
    index = 0;
  }

  void purge(int chapterIndex) override {
    for (auto& item : purgeTaking(chapterIndex)) {
      if (item) item->dispose();
    }
  }
  // As purge, handing over the items it drops instead of deleting them.
  std::vector<std::unique_ptr<T>> purgeTaking(int chapterIndex) {
    if (items_.empty()) return {};
    std::vector<std::unique_ptr<T>> kept;
    std::vector<std::unique_ptr<T>> dropped;
    for (auto& item : items_) {
      if (item && item->chapterIndex == chapterIndex) {
        item->reset();
        kept.push_back(std::move(item));
      } else {
        dropped.push_back(std::move(item));
      }
    }
    items_ = std::move(kept);
    index = 0;
    return dropped;
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

// The pages of every loaded chapter, item after item.
std::vector<Paragraphs*> getParagraphs(const DataCache<TextCacheItem>& cache);
