#pragma once
// What the reader supplies to the page-turn engine: the view of each item.

#include <QColor>

class QWidget;

class TurnItemBuilder {
 public:
  virtual ~TurnItemBuilder() = default;

  // The view of item `index` (0 <= index < total), made as a child of `parent`.
  // The engine sizes it to the page, shows it while the page is at rest, paints
  // it from a snapshot during turns, and deletes it when it leaves the cache.
  // nullptr leaves the place empty.
  virtual QWidget* build(int index, QWidget* parent) = 0;

  // The colour of the item's page frame, which the back of a curled page shows.
  // An item that is not a page frame answers white (the default); a frame
  // without a colour of its own answers an invalid colour (painted grey).
  virtual QColor background(int index) const;
};
