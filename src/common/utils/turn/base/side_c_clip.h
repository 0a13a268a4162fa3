#pragma once
// The visible part of the page being curled: the page less the curl region.

#include <QPainterPath>
#include <QSizeF>

class ImitatePosition;

class SideCClip {
 public:
  explicit SideCClip(const ImitatePosition& position) : position_(&position) {}

  // Filled odd-even: the page with the curl region cut out.
  QPainterPath getClip(QSizeF size) const;
  // The page has turned over completely: nothing of it shows.
  bool turnedOver(QSizeF size) const;
  // A new clip is needed only for another position object; the same one is
  // clipped again whenever it changes.
  bool shouldReclip(const SideCClip& old) const { return position_ != old.position_; }

  // The part beyond the fold: c, curve over e to b, a, k, curve over h to j, f.
  static QPainterPath curlRegion(const ImitatePosition& position);

 private:
  const ImitatePosition* position_;
};
