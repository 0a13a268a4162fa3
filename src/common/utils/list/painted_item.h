#pragma once
// An entry whose view a list may paint itself, row by row, instead of building
// a widget for it (the lines and titles of the novel's scroll list).

#include <QRectF>

class QPainter;

class PaintedItem {
 public:
  virtual ~PaintedItem() = default;
  virtual void paintItem(QPainter& painter, const QRectF& box) const = 0;
};
