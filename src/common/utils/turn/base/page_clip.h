#pragma once
// Cuts the curl's shapes to the page before they are filled or clipped by.
//
// Near the bottom edge the fold's points lie tens of thousands of pixels away;
// the painter's own handling of such paths (and QPainterPath's boolean
// operations) is slow there and loses precision. Curves are flattened only
// where they can touch the page, and the polygons are cut to the rectangle.

#include <QPainterPath>
#include <QRectF>

namespace page_clip {

// The part of `path` (lines and curves, filled by its fill rule) inside `rect`,
// as polygons.
QPainterPath intersected(const QPainterPath& path, const QRectF& rect);

// `rect` less the shape `inside`, which must lie within it (an odd-even path).
QPainterPath outside(const QPainterPath& inside, const QRectF& rect);

}  // namespace page_clip
