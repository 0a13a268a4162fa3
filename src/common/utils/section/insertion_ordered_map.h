#pragma once
// A map that keeps its keys in the order they were first inserted; replacing a
// value keeps the key's place.

#include <QHash>

#include <utility>
#include <vector>

template <typename Key, typename Value>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<Key, Value>;

  void insert(const Key& key, Value value) {
    const auto found = index_.constFind(key);
    if (found != index_.constEnd()) {
      entries_[*found].second = std::move(value);
      return;
    }
    index_.insert(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  // The value under key, or nullptr.
  const Value* find(const Key& key) const {
    const auto found = index_.constFind(key);
    return found == index_.constEnd() ? nullptr : &entries_[*found].second;
  }
  bool contains(const Key& key) const { return index_.contains(key); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.cbegin(); }
  auto end() const { return entries_.cend(); }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(qsizetype(n));
  }

 private:
  std::vector<Entry> entries_;
  QHash<Key, std::size_t> index_;
};
