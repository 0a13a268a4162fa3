/*
 * Clips paths with plain polygon arithmetic. Each subpath of a path is flattened into one polygon,
 * which is cut to the page and then to an optional convex shape. Both cuts, and the half-planes
 * that bound a gradient, go through the same routine, cut. Fewer than three points count as
 * nothing and are left out of the result.
 */
#include "common/utils/turn/base/page_clip.h"

#include <cmath>

namespace page_clip {
namespace {

constexpr double kFlatness = 0.1;  // pixels a flattened curve may stray
// Ends the halving where flatness is not reached; one curve gives at most 2^16 = 65536 points.
constexpr int kMaxDepth = 16;

struct Cubic {
  QPointF p0, p1, p2, p3;
};

// Compares the control points' bounding box with the page, widened by one pixel. It may say yes
// for a curve that misses the page, which costs only extra points.
bool touches(const Cubic& c, const QRectF& rect) {
  const double left = std::min({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
  const double right = std::max({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
  const double top = std::min({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
  const double bottom = std::max({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
  return right >= rect.left() - 1 && left <= rect.right() + 1 && bottom >= rect.top() - 1 && top <= rect.bottom() + 1;
}

// The cross product over the chord's length gives the distance to the endless line through a and
// b: for a (0, 0), b (10, 0) and p (3, 4) it is 40 / 10 = 4. A chord of no length would divide by
// zero, so the distance to a is used.
double distanceToChord(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length = std::hypot(ab.x(), ab.y());
  if (length == 0) return std::hypot(p.x() - a.x(), p.y() - a.y());
  return std::fabs(ab.x() * (p.y() - a.y()) - ab.y() * (p.x() - a.x())) / length;
}

// A curve whose control points all lie off the page stays off the page (it is
// inside their hull), so its chord serves as well as its shape.
void flatten(const Cubic& c, const QRectF& rect, int depth, QPolygonF& out) {
  if (depth >= kMaxDepth || !touches(c, rect) ||
      std::max(distanceToChord(c.p1, c.p0, c.p3), distanceToChord(c.p2, c.p0, c.p3)) <= kFlatness) {
    // Only the end is added: the start is already the last point of out.
    out << c.p3;
    return;
  }
  // De Casteljau's halving: mid lies on the curve at t = 0.5 and is shared by both halves. The
  // first half must go first to keep the points in order.
  const QPointF p01 = (c.p0 + c.p1) / 2, p12 = (c.p1 + c.p2) / 2, p23 = (c.p2 + c.p3) / 2;
  const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
  const QPointF mid = (p012 + p123) / 2;
  flatten({c.p0, p01, p012, mid}, rect, depth + 1, out);
  flatten({mid, p123, p23, c.p3}, rect, depth + 1, out);
}

// Twice the signed area of the triangle o, a, b; the sign tells on which side of the line o-a the
// point b lies.
double cross(QPointF o, QPointF a, QPointF b) {
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

}  // namespace

// Sutherland-Hodgman, one side of the window at a time.
QPolygonF cut(QPolygonF polygon, const QPolygonF& window) {
  double area = 0;
  // Sums to twice the window's signed area. Its sign gives the orientation, which side evens out
  // below; a window without area encloses nothing.
  for (int n = 0; n < window.size(); ++n) area += cross(QPointF(), window[n], window[(n + 1) % window.size()]);
  if (area == 0) return {};
  const double side = area > 0 ? 1 : -1;
  for (int n = 0; n < window.size() && !polygon.isEmpty(); ++n) {
    const QPointF s = window[n];
    const QPointF e = window[(n + 1) % window.size()];
    auto inside = [&](QPointF p) { return side * cross(s, e, p) >= 0; };
    QPolygonF out;
    // Starting from the last point includes the edge that closes the polygon.
    QPointF previous = polygon.last();
    bool previousIn = inside(previous);
    for (const QPointF& point : polygon) {
      const bool in = inside(point);
      if (in != previousIn) {
        const double from = cross(s, e, previous);
        const double to = cross(s, e, point);
        // The two values lie on different sides, so the divisor is never zero. With from = 3 and
        // to = -1 the crossing is 3 / 4 of the way to point.
        out << previous + (point - previous) * (from / (from - to));
      }
      if (in) out << point;
      previous = point;
      previousIn = in;
    }
    polygon = out;
  }
  return polygon;
}

QPolygonF gradientPart(QPointF from, QPointF to, const QRectF& rect, double t0, double t1) {
  QPolygonF part({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
  const QPointF along = to - from;
  const double length = std::hypot(along.x(), along.y());
  if (length == 0) return part;
  // Each bound is a half-plane, made a window far larger than the page.
  const double reach = 4 * (rect.width() + rect.height() + length) / length;
  // Both vectors are 4 * (width + height + length) long: 3640 for a 300 by 600 page and a gradient
  // 10 long.
  const QPointF across(-along.y() * reach, along.x() * reach);
  const QPointF ahead = along * reach;
  // An infinite bound cuts nothing, and must be skipped because multiplying by it would give
  // points that are not finite.
  if (std::isfinite(t1)) {
    const QPointF end = from + along * t1;
    part = cut(part, QPolygonF({end + across, end - across, end - across - ahead, end + across - ahead}));
  }
  if (std::isfinite(t0)) {
    const QPointF start = from + along * t0;
    part = cut(part, QPolygonF({start + across, start - across, start - across + ahead, start + across + ahead}));
  }
  return part;
}

QPainterPath intersected(const QPainterPath& path, const QRectF& rect, const QPolygonF& convex) {
  const QPolygonF window({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
  QPainterPath result;
  result.setFillRule(path.fillRule());
  QPolygonF polygon;
  auto closePolygon = [&] {
    if (polygon.size() >= 3) {
      QPolygonF inside = cut(polygon, window);
      if (convex.size() >= 3) inside = cut(inside, convex);
      if (inside.size() >= 3) {
        result.addPolygon(inside);
        result.closeSubpath();
      }
    }
    polygon.clear();
  };
  for (int n = 0; n < path.elementCount(); ++n) {
    const QPainterPath::Element element = path.elementAt(n);
    switch (element.type) {
      case QPainterPath::MoveToElement:
        // A new subpath begins, so the one collected so far is cut and added first.
        closePolygon();
        polygon << QPointF(element);
        break;
      case QPainterPath::LineToElement:
        polygon << QPointF(element);
        break;
      case QPainterPath::CurveToElement:
        if (n + 2 < path.elementCount() && !polygon.isEmpty()) {
          // The start point is copied into the Cubic, so polygon can grow as the output while it
          // is read.
          flatten({polygon.last(), QPointF(element), QPointF(path.elementAt(n + 1)), QPointF(path.elementAt(n + 2))},
                  rect, 0, polygon);
        }
        // A cubic takes three elements; this steps over its two data elements.
        n += 2;
        break;
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  // No move element follows the last subpath, so it is closed here.
  closePolygon();
  return result;
}

QPainterPath outside(const QPainterPath& inside, const QRectF& rect) {
  QPainterPath result;
  result.setFillRule(Qt::OddEvenFill);
  // Under the odd-even rule the shape's area is covered twice, by rect and by inside, and so drops
  // out.
  result.addRect(rect);
  result.addPath(inside);
  return result;
}

}  // namespace page_clip
