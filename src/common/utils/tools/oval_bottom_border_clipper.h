#pragma once
// Clips a header so that its bottom edge bows downwards, 40 px deeper in the middle.

#include <QPainterPath>
#include <QSizeF>

class OvalBottomBorderClipper {
 public:
  static constexpr double kDepth = 40.0;
  static QPainterPath getClip(QSizeF size);
};
