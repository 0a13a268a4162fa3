#pragma once
// How far a picture on screen is from the file it shows: the number of sampled
// pixels whose colour differs clearly from the file scaled to the same size.

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace comic_test {

inline int colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

inline int farPixels(const QImage& shownImage, const QImage& file) {
  const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
  const QImage expected =
      file.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  int far = 0;
  for (int y = 5; y < shown.height(); y += 23)
    for (int x = 5; x < shown.width(); x += 19)
      if (colourDistance(shown.pixelColor(x, y), expected.pixelColor(x, y)) > 60) ++far;
  return far;
}

}  // namespace comic_test
