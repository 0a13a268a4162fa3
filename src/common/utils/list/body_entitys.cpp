/*
 * Owns an ordered run of shared entries and announces each change in two steps: first what
 * happened to which rows, then the general `changed`. The vector already has its new contents when
 * either signal goes out, so a receiver can call back into the list.
 */
#include "common/utils/list/body_entitys.h"

#include <QWidget>

#include <iterator>

QWidget* BodyEntitys::builder(QWidget* parent, int index, double screenWidth) {
  if (ItemBuilder* entry = get(index)) return entry->builder(parent, index, screenWidth);
  auto* box = new QWidget(parent);
  box->setFixedSize(0, 0);
  return box;
}

ItemBuilder* BodyEntitys::get(int index) const {
  if (index < 0 || index >= length()) return nullptr;
  return list_[static_cast<size_t>(index)].get();
}

void BodyEntitys::addAll(std::vector<Entry> entries) {
  if (entries.empty()) return;
  const int first = length();
  if (list_.empty()) {
    list_ = std::move(entries);  // a whole chapter's entries: no copy
  } else {
    list_.insert(list_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  // The old length is the index of the first new entry: two entries added to three give
  // inserted(3, 2).
  emit inserted(first, length() - first);
  emit changed();
}

void BodyEntitys::clear() {
  if (list_.empty()) return;
  const int count = length();
  // Entries may be asked for their views while the signal runs: empty first.
  std::vector<Entry> gone;
  gone.swap(list_);
  emit removed(0, count);
  emit changed();
}

void BodyEntitys::removeLast() {
  if (list_.empty()) return;
  Entry gone = std::move(list_.back());
  list_.pop_back();
  // The length after the pop is the index that went: five entries give removed(4, 1).
  emit removed(length(), 1);
  emit changed();
}

void BodyEntitys::refresh() {
  emit refreshed();
  emit changed();
}
