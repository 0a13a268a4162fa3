#pragma once
// The page cache: at most five built pages around the current one, so a turn
// always finds its neighbours built and far pages do not hold memory.

#include <QPointer>
#include <QWidget>

#include <map>

class TurnController;
class TurnItemBuilder;

class ItemBuilderDelegate {
 public:
  ItemBuilderDelegate(TurnController* controller, TurnItemBuilder* itemBuilder, QWidget* parent);
  ~ItemBuilderDelegate();
  ItemBuilderDelegate(const ItemBuilderDelegate&) = delete;
  ItemBuilderDelegate& operator=(const ItemBuilderDelegate&) = delete;

  // Keeps the window [max(0, i - 2), +5) of built pages, clipped to total,
  // and builds all of it; once after neighboursWait, only page i.
  void builder(int index);
  // The next build makes only the page shown; the one after builds the rest.
  void neighboursWait() { neighboursWait_ = true; }
  // The built view of page i, or nullptr (an empty place) for any other index.
  QWidget* getWidget(int index) const;
  // Drops every built page, so that all are built again.
  void release();

  const std::map<int, QPointer<QWidget>>& pages() const { return pages_; }

 private:
  static void drop(QWidget* page);

  std::map<int, QPointer<QWidget>> pages_;
  QPointer<TurnController> controller_;
  TurnItemBuilder* itemBuilder_;
  QPointer<QWidget> parent_;
  bool neighboursWait_ = false;
};
