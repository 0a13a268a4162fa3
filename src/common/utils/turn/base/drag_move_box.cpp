/*
 * Draws the page's picture at the cover position's horizontal offset, read anew for each paint.
 */
#include "common/utils/turn/base/drag_move_box.h"

#include <QPainter>
#include <QPixmap>

#include "common/utils/turn/base/cover_position.h"

double DragMoveBox::offset() const { return position_.b().x(); }

void DragMoveBox::paint(QPainter& painter, const QPixmap& page) const {
  painter.drawPixmap(QPointF(offset(), 0), page);
}
