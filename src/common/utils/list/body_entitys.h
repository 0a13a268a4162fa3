#pragma once
// The observable entry list of a reader mode or a paging list. Views follow its
// signals: they insert and remove rows as told, and rebuild what they show on
// `refreshed`.

#include "common/utils/list/item_builder.h"

#include <QObject>

#include <memory>
#include <vector>

class BodyEntitys : public QObject, public ItemBuilder {
  Q_OBJECT

 public:
  using Entry = std::shared_ptr<ItemBuilder>;

  explicit BodyEntitys(QObject* parent = nullptr) : QObject(parent) {}

  // Entry `index`'s view; an empty box past the end.
  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  const std::vector<Entry>& list() const { return list_; }
  // The entry, or null past the end.
  ItemBuilder* get(int index) const;
  int length() const { return static_cast<int>(list_.size()); }
  bool isEmpty() const { return list_.empty(); }

  void addAll(std::vector<Entry> entries);
  void clear();
  // Does nothing on an empty list.
  void removeLast();
  // Tells the views to rebuild what they show.
  void refresh();

 signals:
  void inserted(int first, int count);
  void removed(int first, int count);
  void refreshed();
  // After any of the three above.
  void changed();

 private:
  std::vector<Entry> list_;
};
