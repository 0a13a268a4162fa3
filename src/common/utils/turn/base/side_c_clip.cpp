/*
 * Traces the curl region and cuts it out of the page, after answering a page at rest with its full
 * rectangle and a turned-over one with an empty path.
 */
#include "common/utils/turn/base/side_c_clip.h"

#include <cmath>

#include "common/utils/tools/double_utils.h"
#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/page_clip.h"

QPainterPath SideCClip::curlRegion(const ImitatePosition& position) {
  QPainterPath region;
  region.moveTo(position.c());
  region.quadTo(position.e(), position.b());
  region.lineTo(position.a());
  region.lineTo(position.k());
  region.quadTo(position.h(), position.j());
  region.lineTo(position.f());
  region.closeSubpath();
  return region;
}

QPainterPath SideCClip::getClip(QSizeF size) const {
  const QRectF page(QPointF(0, 0), size);
  if (position_->atRest()) {
    QPainterPath full;
    full.addRect(page);
    return full;
  }
  if (turnedOver(size)) return {};
  return page_clip::outside(page_clip::intersected(curlRegion(*position_), page), page);
}

// The sign of a's x is dropped: on a page 400 wide, -400 and 400 both count as turned over, -300
// does not.
bool SideCClip::turnedOver(QSizeF size) const {
  return DoubleUtils::compare(std::fabs(position_->a().x()), size.width()) >= 0;
}
