#pragma once
// The dominant colour of an image: the colour that most of its pixels are near,
// leaving out near-black, near-white and transparent pixels.

#include <QColor>
#include <QImage>

#include <optional>
#include <vector>

namespace platform {

struct Swatch {
  QColor color;
  int population = 0;
};

// Up to `maxColors` representative colours by median cut, most populous first.
std::vector<Swatch> extractSwatches(const QImage& image, int maxColors = 16);
// Absent for an empty image or one with no usable pixel.
std::optional<QColor> dominantColor(const QImage& image);

}  // namespace platform
