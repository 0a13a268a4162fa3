#pragma once
// The cover turn's position: the moving page's horizontal offset, taken from the
// finger one to one.

#include "common/utils/turn/base/position.h"

class CoverPosition : public Position {
  Q_OBJECT

 public:
  CoverPosition(QPointF point, QSizeF size, QObject* parent = nullptr);

  // The offset of the moving page; only its x is used.
  QPointF b() const { return b_; }
  QPointF downPos() const { return downPos_; }
  // -1 backward, 0 forward, -5 before the first gesture.
  int direction() const { return direction_; }

  void setPosition(QPointF point, QPointF down) override;
  void setPositionByAnimationGo(QPointF from, QPointF down, double t) override;
  void setPositionByAnimationBack(QPointF from, QPointF down, double t) override;
  QString toString() const override;

 private:
  QPointF b_{0, 0};
  QPointF downPos_{0, 0};
  int direction_ = -5;
};
