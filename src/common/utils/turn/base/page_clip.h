#pragma once
// Cuts the curl's shapes to the page (and to each other) before they are filled.
//
// Near the bottom edge the fold's points lie tens of thousands of pixels away;
// the painter's own handling of such paths, and QPainterPath's boolean
// operations, are slow there and lose precision. Curves are flattened only
// where they can touch the page, and the polygons are cut to the page and to
// convex shapes with plain polygon clipping.

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace page_clip {

// The part of `path` (lines and curves) inside `rect`, and inside `convex` when
// that is given, as polygons. Each subpath is cut on its own.
QPainterPath intersected(const QPainterPath& path, const QRectF& rect, const QPolygonF& convex = {});

// What of `polygon` lies inside the convex `window` (either orientation).
QPolygonF cut(QPolygonF polygon, const QPolygonF& window);

// The part of `rect` where a linear gradient from `from` (t = 0) to `to`
// (t = 1) runs between t0 and t1; either may be infinite. Beyond a gradient's
// transparent end it paints nothing, and before its start it is one colour.
QPolygonF gradientPart(QPointF from, QPointF to, const QRectF& rect, double t0, double t1);

// `rect` less the shape `inside`, which must lie within it (an odd-even path).
QPainterPath outside(const QPainterPath& inside, const QRectF& rect);

}  // namespace page_clip
