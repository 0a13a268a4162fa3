/*
 * Traces the outline from the top left; the two bottom curves have control points at full height,
 * so they join smoothly at mid-width.
 */
#include "common/utils/tools/oval_bottom_border_clipper.h"

QPainterPath OvalBottomBorderClipper::getClip(QSizeF size) {
  const double w = size.width(), h = size.height();
  QPainterPath path(QPointF(0, 0));
  path.lineTo(0, h - kDepth);
  path.quadTo(w / 4, h, w / 2, h);
  path.quadTo(3 * w / 4, h, w, h - kDepth);
  path.lineTo(w, 0);
  path.closeSubpath();
  return path;
}
