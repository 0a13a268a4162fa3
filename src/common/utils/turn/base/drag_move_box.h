#pragma once
// The cover turn's moving page: the page's picture shifted by the position's offset.

class CoverPosition;
class QPainter;
class QPixmap;

class DragMoveBox {
 public:
  explicit DragMoveBox(const CoverPosition& position) : position_(position) {}

  double offset() const;
  void paint(QPainter& painter, const QPixmap& page) const;

 private:
  const CoverPosition& position_;
};
