#include "common/utils/turn/base/side_b_painter.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/page_clip.h"
#include "common/utils/turn/base/side_c_clip.h"

namespace {

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  auto it = points.begin();
  path.moveTo(*it);
  for (++it; it != points.end(); ++it) path.lineTo(*it);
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

void SideBPainter::paint(QPainter& canvas, QSizeF size) const {
  const ImitatePosition& pos = *position_;
  if (pos.a().y() == pos.f().y() || !std::isfinite(pos.b().x())) return;
  const QRectF page(QPointF(0, 0), size);
  canvas.save();
  canvas.setClipRect(page, Qt::IntersectClip);
  canvas.setPen(Qt::NoPen);
  canvas.setRenderHint(QPainter::Antialiasing);

  const QPainterPath region = page_clip::intersected(SideCClip::curlRegion(pos), page);
  const QPainterPath triangle = page_clip::intersected(polygon({pos.d(), pos.a(), pos.i()}), page);
  // The back: the curl region within the triangle d, a, i.
  canvas.save();
  canvas.setClipPath(region, Qt::IntersectClip);
  canvas.fillPath(triangle, color_.isValid() ? color_ : QColor::fromRgba(kNoColorBack));
  canvas.restore();

  drawShadow(canvas, page, region, triangle);
  recoupUpperShadow(canvas, page);
  canvas.restore();
}

void SideBPainter::drawShadow(QPainter& canvas, const QRectF& page, const QPainterPath& region,
                              const QPainterPath& back) const {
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

  // Both fall outside the curl region, on the current page.
  canvas.save();
  canvas.setClipPath(page_clip::outside(region, page), Qt::IntersectClip);
  canvas.fillPath(page_clip::intersected(s1, page), gradient(pos.a(), pos.p(), kLightShadow));
  canvas.fillPath(page_clip::intersected(s2, page), gradient(pos.a(), pos.p2(), kLightShadow));
  canvas.restore();

  // On the uncovered page under the fold: the quadrilateral c, j, h, e inside
  // the curl region, less the back.
  const QPointF x = pos.toTwoPoint(pos.a(), pos.f(), pos.d(), pos.i());
  canvas.save();
  canvas.setClipPath(region, Qt::IntersectClip);
  canvas.setClipPath(page_clip::outside(back, page), Qt::IntersectClip);
  canvas.fillPath(page_clip::intersected(polygon({pos.c(), pos.j(), pos.h(), pos.e()}), page),
                  gradient(x, pos.g(), kDarkShadow));
  canvas.restore();
}

// Closes the gap between the two shadows at the corner a.
void SideBPainter::recoupUpperShadow(QPainter& canvas, const QRectF& page) const {
  const ImitatePosition& pos = *position_;
  const QPointF q1 = pos.b() - (pos.a() - pos.p());
  const QPointF q2 = pos.k() - (pos.a() - pos.p2());
  const QPointF x = pos.toTwoPoint(q1, pos.p(), pos.p2(), q2);
  canvas.fillPath(page_clip::intersected(polygon({pos.a(), x, pos.p2()}), page),
                  gradient(pos.a(), pos.p2(), kLightShadow));
  canvas.fillPath(page_clip::intersected(polygon({pos.a(), x, pos.p()}), page),
                  gradient(pos.a(), pos.p(), kLightShadow));
}
