#pragma once
// Blurring images on the processor (headers behind translucent bars, loading overlays).

#include <QImage>

namespace platform {

// A box blur of the given radius (a window of 2r + 1 pixels), horizontally then vertically.
QImage boxBlur(const QImage& image, int radius);
// A Gaussian blur of the given sigma, approximated by three box blurs.
QImage gaussianBlur(const QImage& image, double sigma);

}  // namespace platform
