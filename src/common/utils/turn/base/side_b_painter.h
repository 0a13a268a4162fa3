#pragma once
// Paints what a curled sheet shows over the clipped page: the folded-over back
// in the page's colour and soft shadows along the fold and under the corner.
// Every filled shape is cut to the page first: near the bottom edge the fold's
// points lie far outside it, and unclipped shapes would cost whole frames. The
// shapes are then combined by clipping the painter, not by path operations,
// which go wrong on the fold's nearly coincident edges.

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

class ImitatePosition;
class QPainter;

class SideBPainter {
 public:
  static constexpr QRgb kLightShadow = 0x1F000000;
  static constexpr QRgb kDarkShadow = 0x42000000;
  static constexpr QRgb kNoColorBack = 0xFFBDBDBD;

  // An invalid colour paints the back grey.
  SideBPainter(const ImitatePosition& position, QColor color) : position_(&position), color_(color) {}

  void paint(QPainter& canvas, QSizeF size) const;
  bool shouldRepaint(const SideBPainter& old) const { return position_ != old.position_; }

 private:
  void drawShadow(QPainter& canvas, const QRectF& page, const QPainterPath& region, const QPainterPath& back) const;
  void recoupUpperShadow(QPainter& canvas, const QRectF& page) const;

  const ImitatePosition* position_;
  QColor color_;
};
