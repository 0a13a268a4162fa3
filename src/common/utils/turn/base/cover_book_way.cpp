/*
 * Paints the cover turn in two layers: the next page fixed at the origin, then the current page on
 * top, shifted by the position's offset.
 */
#include "common/utils/turn/base/cover_book_way.h"

#include <QPainter>
#include <QPixmap>

#include "common/utils/turn/base/cover_position.h"
#include "common/utils/turn/base/drag_move_box.h"

std::unique_ptr<Position> CoverBookWay::createPosition() const {
  return std::make_unique<CoverPosition>(QPointF(size().width(), size().height()), size());
}

QPointF CoverBookWay::nextTapPoint() const { return {size().width(), size().height()}; }

// Just outside the left edge, so the previous page slides in from there.
QPointF CoverBookWay::previousTapPoint() const { return {-size().width(), size().height()}; }

void CoverBookWay::builder(QPainter& painter, Position& position, const TurnPages& pages) {
  if (pages.next) painter.drawPixmap(QPointF(0, 0), *pages.next);
  // A position of another kind gives null here, and then just the next page is painted.
  const auto* cover = qobject_cast<const CoverPosition*>(&position);
  if (pages.current && cover) DragMoveBox(*cover).paint(painter, *pages.current);
}
