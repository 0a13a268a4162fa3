#pragma once
// Paints what a curled sheet shows over the current page: the uncovered next
// page, the folded-over back in the page's colour, and soft shadows along the
// fold and under the corner.
//
// Every filled shape is cut to the page first: near the bottom edge the fold's
// points lie far outside it, and uncut shapes would cost whole frames. Shapes
// are combined by polygon clipping and by painting order, never by clip masks:
// the shadows along the curves fall on the current page, the curl region then
// covers their inner part with the next page, the shadow under the fold follows,
// and the back covers that shadow's part inside it.

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

class ImitatePosition;
class QPainter;
class QPixmap;

class SideBPainter {
 public:
  static constexpr QRgb kLightShadow = 0x1F000000;
  static constexpr QRgb kDarkShadow = 0x42000000;
  static constexpr QRgb kNoColorBack = 0xFFBDBDBD;

  // An invalid colour paints the back grey.
  SideBPainter(const ImitatePosition& position, QColor color) : position_(&position), color_(color) {}

  // `beneath` is the page the curl uncovers. Without it the caller has already
  // cut the curl region out of the current page (SideCClip).
  void paint(QPainter& canvas, QSizeF size, const QPixmap* beneath = nullptr) const;

  // Curling: the touch point is off the bottom line and the fold is defined.
  static bool curling(const ImitatePosition& position);

 private:
  void drawShadow(QPainter& canvas, const QRectF& page, const QPainterPath& curl, const QPixmap* beneath) const;
  void recoupUpperShadow(QPainter& canvas, const QRectF& page) const;

  const ImitatePosition* position_;
  QColor color_;
};
