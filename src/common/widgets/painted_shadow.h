#pragma once
// Shadows of raised surfaces drawn from a cached picture rather than a graphics
// effect: Qt cannot paint an effect inside another one (a faded bar over shadowed
// buttons paints blank), and a picture made once per size costs one blit a paint.

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

struct ShadowLook {
  double blur = 3;       // the blur radius, as a drop shadow's
  QPointF offset{0, 1};  // where the shadow falls
  QColor colour{0, 0, 0, 64};
  double radius = 0;  // corner radius of the surface

  bool operator==(const ShadowLook&) const = default;
};

namespace PaintedShadow {

// Room around a surface for its shadow to fall inside the widget that paints it.
QMargins margins(const ShadowLook& look);
// The shadow under the rounded surface `surface` (in the painter's coordinates).
void paint(QPainter& painter, const QRectF& surface, const ShadowLook& look);
// For a widget that its style paints (a button under a style sheet): its shadow is
// painted first at every paint, under the surface inset by margins(look). Installing
// again replaces the look.
void install(QWidget* widget, const ShadowLook& look);

}  // namespace PaintedShadow
