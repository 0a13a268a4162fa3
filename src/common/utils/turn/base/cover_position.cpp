/*
 * Turns a pointer point and its down point into the moving page's offset; both animation paths go
 * through setPosition and so obey its direction rule.
 */
#include "common/utils/turn/base/cover_position.h"

CoverPosition::CoverPosition(QPointF point, QSizeF size, QObject* parent) : Position(point, size, parent) {}

void CoverPosition::setPosition(QPointF point, QPointF down) {
  point_ = point;
  const int d = point.x() > down.x() ? -1 : 0;
  // A gesture keeps the direction of its first accepted movement: crossing
  // back over the down point leaves the page where it is.
  if (down == downPos_ && d != direction_) return;
  downPos_ = down;
  direction_ = d;
  const double w = size_.width();
  // At width 400 a drag from 100 to 150 gives -350, and one from 300 to 250 gives -50.
  b_ = d == -1 ? QPointF(point.x() - down.x() - w, point.y()) : QPointF(point.x() - down.x(), point.y());
  emit changed();
}

void CoverPosition::setPositionByAnimationGo(QPointF from, QPointF down, double t) {
  // At t = 1 the point is down.x - width, so the offset ends at minus the width.
  setPosition(QPointF(from.x() - (size_.width() - down.x() + from.x()) * t, 0), down);
}

void CoverPosition::setPositionByAnimationBack(QPointF from, QPointF down, double t) {
  setPosition(QPointF(from.x() + (size_.width() + down.x() - from.x()) * t, 0), down);
}

QString CoverPosition::toString() const {
  return QStringLiteral("b:Offset(%1, %2) downPos:Offset(%3, %4)")
      .arg(b_.x(), 0, 'f', 1)
      .arg(b_.y(), 0, 'f', 1)
      .arg(downPos_.x(), 0, 'f', 1)
      .arg(downPos_.y(), 0, 'f', 1);
}
