#include "common/utils/turn/base/side_b_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <limits>

#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/page_clip.h"
#include "common/utils/turn/base/side_c_clip.h"

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

// Two colours: `color` at `from`, transparent at `to`.
QBrush gradient(QPointF from, QPointF to, QRgb color) {
  QLinearGradient g(from, to);
  g.setColorAt(0, QColor::fromRgba(color));
  g.setColorAt(1, QColor::fromRgba(color & 0x00FFFFFF));
  return g;
}

}  // namespace

bool SideBPainter::curling(const ImitatePosition& position) {
  return position.a().y() != position.f().y() && std::isfinite(position.b().x());
}

void SideBPainter::paint(QPainter& canvas, QSizeF size, const QPixmap* beneath) const {
  const ImitatePosition& pos = *position_;
  if (!curling(pos)) return;
  const QRectF page(QPointF(0, 0), size);
  canvas.save();
  canvas.setClipRect(page, Qt::IntersectClip);
  canvas.setPen(Qt::NoPen);
  // Smoothing a tall shape's edges costs more than the rest of the frame, so
  // shapes are filled sharp; the back, whose edges show most, gets a smoothed
  // hairline outline of its own colour instead.
  canvas.setRenderHint(QPainter::Antialiasing, false);

  const QPainterPath curl = SideCClip::curlRegion(pos);
  drawShadow(canvas, page, curl, beneath);
  // The back: the curl region within the triangle d, a, i.
  const QPainterPath back = page_clip::intersected(curl, page, QPolygonF({pos.d(), pos.a(), pos.i()}));
  const QColor backColor = color_.isValid() ? color_ : QColor::fromRgba(kNoColorBack);
  canvas.fillPath(back, backColor);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  canvas.strokePath(back, QPen(backColor, 0));
  recoupUpperShadow(canvas, page);
  canvas.restore();
}

void SideBPainter::drawShadow(QPainter& canvas, const QRectF& page, const QPainterPath& curl,
                              const QPixmap* beneath) const {
  const ImitatePosition& pos = *position_;
  const QPointF u = pos.a() - pos.p();
  const QPointF w = pos.a() - pos.p2();

  QPainterPath s1;  // along the bottom curve
  s1.moveTo(pos.c().x() - u.x(), pos.c().y());
  s1.quadTo(pos.e() - u, pos.b() - u);
  s1.lineTo(pos.p());
  s1.lineTo(pos.k());
  s1.lineTo(pos.f());
  s1.closeSubpath();
  QPainterPath s2;  // along the right curve
  s2.moveTo(pos.j().x(), pos.j().y() - w.y());
  s2.quadTo(pos.i() - w, pos.k() - w);
  s2.lineTo(pos.p2());
  s2.lineTo(pos.b());
  s2.lineTo(pos.f());
  s2.closeSubpath();

  // Both show only outside the curl region. Their parts before the gradients
  // start (beyond the lines a-e and a-h) lie inside it, so only the 10 wide
  // strips where the gradients run are filled. Their edges lie on the curl
  // region's or where they are transparent.
  const QPainterPath region = page_clip::intersected(curl, page);
  canvas.save();
  if (!beneath) canvas.setClipPath(page_clip::outside(region, page), Qt::IntersectClip);
  canvas.fillPath(page_clip::intersected(s1, page, page_clip::gradientPart(pos.a(), pos.p(), page, 0, 1)),
                  gradient(pos.a(), pos.p(), kLightShadow));
  canvas.fillPath(page_clip::intersected(s2, page, page_clip::gradientPart(pos.a(), pos.p2(), page, 0, 1)),
                  gradient(pos.a(), pos.p2(), kLightShadow));
  canvas.restore();
  if (beneath) {
    // The uncovered page, over the current one and the shadows' inner parts.
    canvas.save();
    canvas.setClipPath(region, Qt::IntersectClip);
    canvas.drawPixmap(QPointF(0, 0), *beneath);
    canvas.restore();
  }

  // On the uncovered page under the fold: the quadrilateral c, j, h, e inside
  // the curl region, less the back. The gradient starts on the back's straight
  // edge d-i (X lies on it) and ends on the line e-h through g; before it
  // starts, the curl region lies within the back. So the strip between those
  // lines is all that shows, and its edges are covered by the back or fade out.
  const QPointF x = pos.toTwoPoint(pos.a(), pos.f(), pos.d(), pos.i());
  canvas.fillPath(page_clip::intersected(curl, page,
                                         page_clip::cut(QPolygonF({pos.c(), pos.j(), pos.h(), pos.e()}),
                                                        page_clip::gradientPart(x, pos.g(), page, 0, 1))),
                  gradient(x, pos.g(), kDarkShadow));
}

// Closes the gap between the two shadows at the corner a.
void SideBPainter::recoupUpperShadow(QPainter& canvas, const QRectF& page) const {
  const ImitatePosition& pos = *position_;
  const QPointF q1 = pos.b() - (pos.a() - pos.p());
  const QPointF q2 = pos.k() - (pos.a() - pos.p2());
  const QPointF x = pos.toTwoPoint(q1, pos.p(), pos.p2(), q2);
  canvas.fillPath(page_clip::intersected(polygon({pos.a(), x, pos.p2()}), page,
                                         page_clip::gradientPart(pos.a(), pos.p2(), page, -kUnbounded, 1)),
                  gradient(pos.a(), pos.p2(), kLightShadow));
  canvas.fillPath(page_clip::intersected(polygon({pos.a(), x, pos.p()}), page,
                                         page_clip::gradientPart(pos.a(), pos.p(), page, -kUnbounded, 1)),
                  gradient(pos.a(), pos.p(), kLightShadow));
}
