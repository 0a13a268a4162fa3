#pragma once
// The touch point that drives a turn way's drawing; the way repaints when it changes.

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

class Position : public QObject {
  Q_OBJECT

 public:
  Position(QPointF point, QSizeF size, QObject* parent = nullptr);

  QPointF point() const { return point_; }
  QSizeF size() const { return size_; }

  // Follows the finger (or the rest point) for a gesture that went down at downPos.
  virtual void setPosition(QPointF point, QPointF downPos) = 0;
  // Frame t (0..1) of the animation that finishes a forward turn from `from`.
  virtual void setPositionByAnimationGo(QPointF from, QPointF downPos, double t) = 0;
  // Frame t (0..1) of the animation that lays the moving page back in place.
  virtual void setPositionByAnimationBack(QPointF from, QPointF downPos, double t) = 0;

  virtual QString toString() const = 0;

 signals:
  void changed();

 protected:
  QPointF point_;
  QSizeF size_;
};
