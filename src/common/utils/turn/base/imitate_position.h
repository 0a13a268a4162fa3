#pragma once
// The curl turn's geometry: the lower right corner f is pulled to the touch
// point a, and a fold of two quadratic curves runs across the page.
//
//   c-e-b: the fold's curve on the bottom edge (start, control, end)
//   j-h-k: the fold's curve on the right edge
//   d, i:  the curves' vertices, joined by the back side's straight edge
//   p, p2: 10 from a along a-h and a-e; they set the shadows' width
//
// The formulas divide by differences that reach zero at rest (a = f) and near
// the bottom edge. Every point is kept finite: a coordinate that is not a number
// falls back to the corner's, and all are held within a bound far outside the
// page, so that painting never meets NaN or infinity.

#include "common/utils/turn/base/position.h"

class ImitatePosition : public Position {
  Q_OBJECT

 public:
  ImitatePosition(QPointF point, QSizeF size, QObject* parent = nullptr);

  QPointF a() const { return a_; }
  QPointF f() const { return f_; }
  QPointF g() const { return g_; }
  QPointF e() const { return e_; }
  QPointF h() const { return h_; }
  QPointF c() const { return c_; }
  QPointF j() const { return j_; }
  QPointF b() const { return b_; }
  QPointF k() const { return k_; }
  QPointF d() const { return d_; }
  QPointF i() const { return i_; }
  QPointF p() const { return p_; }
  QPointF p2() const { return p2_; }

  // The page lies flat: the touch point is the corner.
  bool atRest() const;

  // Recomputes all thirteen points from point().
  void init();

  void setPosition(QPointF point, QPointF down) override;
  void setPositionByAnimationGo(QPointF from, QPointF down, double t) override;
  void setPositionByAnimationBack(QPointF from, QPointF down, double t) override;
  QString toString() const override;

  // The slope of the line through p and q; a vertical line divides by -1.
  static double slope(QPointF p, QPointF q);
  // Where the line through p1 and p2 crosses the line through p3 and p4 (kept finite).
  QPointF toTwoPoint(QPointF p1, QPointF p2, QPointF p3, QPointF p4) const;

 private:
  QPointF finite(QPointF point) const;
  QPointF toP(double m) const;

  QPointF a_, f_, g_, e_, h_, c_, j_, b_, k_, d_, i_, p_, p2_;
};
