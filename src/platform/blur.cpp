/*
 * Averages each pixel with its neighbours along rows and then columns, separately for the four
 * 8-bit channels of a premultiplied 32-bit copy. Both entry points hand that copy to the same
 * one-dimensional pass, which rewrites it in place; the Gaussian one repeats the pair of passes
 * with widths derived from sigma. A null image or a non-positive amount gives the input back in
 * its own format.
 */
#include "platform/blur.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

// One pass of a running-sum box filter along rows (horizontal) or columns.
void boxPass(QImage& image, int radius, bool horizontal) {
  const int w = image.width(), h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  const int window = 2 * radius + 1;
  // The pass writes into the image it reads, so each row or column is copied here first; otherwise
  // the window would average pixels that are already blurred.
  std::vector<quint32> line(static_cast<size_t>(length));
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> quint32& {
      return horizontal ? reinterpret_cast<quint32*>(image.scanLine(l))[i]
                        : reinterpret_cast<quint32*>(image.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(i);
    // Edges repeat the border pixel.
    const auto px = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
    quint32 sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
      const quint32 p = px(i);
      for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
    }
    for (int i = 0; i < length; ++i) {
      quint32 out = 0;
      // Half the window is added to round to nearest: at radius 1 a sum of 5 gives (5 + 1) / 3 =
      // 2, not 1.
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + window / 2) / window) << (8 * c);
      at(i) = out;
      const quint32 add = px(i + radius + 1), drop = px(i - radius);
      // The difference may wrap below zero in unsigned arithmetic, but the addition wraps back, as
      // the true sum is never negative.
      for (int c = 0; c < 4; ++c) sum[c] += ((add >> (8 * c)) & 0xff) - ((drop >> (8 * c)) & 0xff);
    }
  }
}

}  // namespace

QImage boxBlur(const QImage& image, int radius) {
  if (image.isNull() || radius <= 0) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  boxPass(out, radius, true);
  boxPass(out, radius, false);
  return out;
}

QImage gaussianBlur(const QImage& image, double sigma) {
  if (image.isNull() || sigma <= 0) return image;
  // Three box widths whose combined variance matches sigma^2.
  const int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // A box needs an odd width to have a centre pixel. For sigma 2, ideal is about 4.12, so lower
  // becomes 3 and upper 5; m is 1.5, which rounds to 2, and the widths are 3, 3 and 5.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
  const int lowerCount = static_cast<int>(std::lround(m));
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < n; ++i) {
    const int width = i < lowerCount ? lower : upper;
    const int radius = (width - 1) / 2;
    // A width of 1 averages a pixel with itself alone, so the pass is left out.
    if (radius <= 0) continue;
    boxPass(out, radius, true);
    boxPass(out, radius, false);
  }
  return out;
}

}  // namespace platform
