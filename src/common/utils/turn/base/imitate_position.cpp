/*
 * Derives the curl's fold from one touch point and the page's lower right corner. Both animation
 * paths move the touch point in a straight line and hand it to setPosition, which computes all the
 * points again before it signals the change.
 */
#include "common/utils/turn/base/imitate_position.h"

#include <algorithm>
#include <cmath>

#include "common/utils/tools/double_utils.h"

namespace {

// Points farther out than this many page lengths only come from near-zero
// divisors; holding them there keeps the fold's lines usable.
constexpr double kFarPages = 1e4;

double square(double v) { return v * v; }

}  // namespace

ImitatePosition::ImitatePosition(QPointF point, QSizeF size, QObject* parent) : Position(point, size, parent) {
  init();
}

bool ImitatePosition::atRest() const {
  return DoubleUtils::compare(point_.x(), size_.width()) == 0 && DoubleUtils::compare(point_.y(), size_.height()) == 0;
}

double ImitatePosition::slope(QPointF p, QPointF q) {
  const double dx = p.x() - q.x();
  // A vertical line gets the divisor -1 instead of 0: (5, 10) and (5, 4) give -6, not infinity.
  return (p.y() - q.y()) / (dx == 0 ? -1.0 : dx);
}

QPointF ImitatePosition::finite(QPointF point) const {
  const double limit = kFarPages * std::max({size_.width(), size_.height(), 1.0});
  auto coordinate = [limit](double v, double fallback) {
    // NaN falls back to the corner, so init must set f_ before its first call; infinities are
    // clamped.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, -limit, limit);
  };
  return {coordinate(point.x(), f_.x()), coordinate(point.y(), f_.y())};
}

QPointF ImitatePosition::toTwoPoint(QPointF p1, QPointF p2, QPointF p3, QPointF p4) const {
  const double s1 = slope(p1, p2);
  const double v1 = p1.y() - s1 * p1.x();
  const double s2 = slope(p3, p4);
  const double v2 = p3.y() - s2 * p3.x();
  // Where the two lines cross; parallel lines divide by zero here, and finite then bounds the
  // result.
  const double x = (v2 - v1) / (s1 - s2);
  return finite(QPointF(x, s1 * x + v1));
}

QPointF ImitatePosition::toP(double m) const {
  // Makes the step from a_ 10 units long: slope 0.75 gives r = 8 and a step of 8 by 6.
  const double r = std::sqrt(100 / (m * m + 1));
  if (m <= 0 && a_.y() < h_.y()) return finite(QPointF(a_.x() + r, a_.y() + r * m));
  return finite(QPointF(a_.x() - r, a_.y() - r * m));
}

void ImitatePosition::init() {
  const double w = size_.width();
  const double h = size_.height();
  f_ = QPointF(w, h);
  a_ = finite(point_);
  g_ = QPointF((a_.x() + f_.x()) / 2, (a_.y() + f_.y()) / 2);
  // e_ on the bottom edge and h_ on the right edge each lie equally far from a_ and f_. On a 400
  // by 600 page with a_ (200, 500), g_ is (300, 550), e_ (275, 600) and h_ (400, 350). Later
  // points build on these, so the order matters.
  e_ = finite(QPointF(g_.x() - square(f_.y() - g_.y()) / (f_.x() - g_.x()), f_.y()));
  c_ = finite(QPointF(e_.x() - (f_.x() - e_.x()) / 2, f_.y()));
  h_ = finite(QPointF(f_.x(), g_.y() - square(f_.x() - g_.x()) / (f_.y() - g_.y())));
  j_ = finite(QPointF(f_.x(), h_.y() - (f_.y() - h_.y()) / 2));
  b_ = toTwoPoint(a_, e_, c_, j_);
  k_ = toTwoPoint(a_, h_, c_, j_);
  d_ = finite(QPointF(((c_.x() + b_.x()) / 2 + e_.x()) / 2, ((c_.y() + b_.y()) / 2 + e_.y()) / 2));
  i_ = finite(QPointF(((j_.x() + k_.x()) / 2 + h_.x()) / 2, ((j_.y() + k_.y()) / 2 + h_.y()) / 2));
  p_ = toP(slope(a_, h_));
  p2_ = toP(slope(a_, e_));
}

// The down point is ignored: the fold depends on the touch point alone.
void ImitatePosition::setPosition(QPointF point, QPointF) {
  point_ = point;
  init();
  emit changed();
}

// The touch point travels to (-W, H): the page turns fully over to the left.
void ImitatePosition::setPositionByAnimationGo(QPointF from, QPointF down, double t) {
  const double w = size_.width();
  const double h = size_.height();
  // At width 400 and height 600, from (350, 550), halfway gives (-25, 575).
  setPosition(QPointF(from.x() - (w + from.x()) * t, from.y() + (h - from.y()) * t), down);
}

// The touch point travels back to the corner: the page lies flat again.
void ImitatePosition::setPositionByAnimationBack(QPointF from, QPointF down, double t) {
  const double w = size_.width();
  const double h = size_.height();
  setPosition(QPointF(from.x() + (w - from.x()) * t, from.y() + (h - from.y()) * t), down);
}

QString ImitatePosition::toString() const {
  return QStringLiteral("x:%1 y:%2").arg(a_.x(), 0, 'f', 1).arg(a_.y(), 0, 'f', 1);
}
