/*
 * Boils an image down to a few representative colours and picks the dominant one. Pixels are
 * counted in a histogram of 5 bits a channel, and its filled cells become one list of distinct
 * colours. Median cut divides that list into adjoining ranges, the boxes, by sorting and splitting
 * in place, and each box is averaged into a swatch. The final order by population is what lets
 * dominantColor take the first swatch that will do.
 */
#include "platform/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {
namespace {

constexpr int kMaxSide = 112;  // images are reduced first: the colours, not the detail, matter

struct Bucket {
  int r, g, b;  // 5 bits each
  int count;
};

bool usable(int r, int g, int b) {
  const QColor c(r, g, b);
  const double lightness = c.lightnessF();
  return lightness > 0.05 && lightness < 0.95;
}

}  // namespace

std::vector<Swatch> extractSwatches(const QImage& source, int maxColors) {
  if (source.isNull() || maxColors <= 0) return {};
  QImage image = source;
  // Larger images only shrink, keeping their shape: 1120 by 560 becomes 112 by 56.
  if (image.width() > kMaxSide || image.height() > kMaxSide) {
    image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::FastTransformation);
  }
  // The loop below reads whole QRgb values, so palette, grey and premultiplied images must first
  // take this layout.
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<int> histogram(32 * 32 * 32, 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      // Pixels less than about half opaque do not count; an image of nothing else yields no
      // swatches.
      if (qAlpha(p) < 128) continue;
      // Dropping 3 bits leaves 0 to 31 a channel, packed into 15 bits: (200, 100, 50) becomes (25,
      // 12, 6), index 25 * 1024 + 12 * 32 + 6 = 25990.
      histogram[static_cast<size_t>(((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3))]++;
    }
  }
  std::vector<Bucket> colors;
  for (int i = 0; i < static_cast<int>(histogram.size()); ++i) {
    if (histogram[static_cast<size_t>(i)] > 0)
      colors.push_back({i >> 10, (i >> 5) & 31, i & 31, histogram[static_cast<size_t>(i)]});
  }
  if (colors.empty()) return {};
  // Median cut: split the box with the widest channel range at its population median.
  struct Box {
    size_t begin, end;
  };
  std::vector<Box> boxes{{0, colors.size()}};
  const auto range = [&](const Box& b, int channel) {
    int lo = 31, hi = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      const int v = channel == 0 ? colors[i].r : channel == 1 ? colors[i].g : colors[i].b;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return hi - lo;
  };
  while (static_cast<int>(boxes.size()) < maxColors) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
      const int ra = std::max({range(a, 0), range(a, 1), range(a, 2)});
      const int rb = std::max({range(b, 0), range(b, 1), range(b, 2)});
      return ra < rb;
    });
    // The colours are distinct, so a box of one has range 0 and a larger box does not. When the
    // widest holds a single colour, so does every other box, and fewer than `maxColors` swatches
    // come out.
    if (widest->end - widest->begin < 2) break;
    Box box = *widest;
    const int r0 = range(box, 0), r1 = range(box, 1), r2 = range(box, 2);
    // Ties go to red, then to green.
    const int channel = r0 >= r1 && r0 >= r2 ? 0 : (r1 >= r2 ? 1 : 2);
    if (std::max({r0, r1, r2}) == 0) break;
    // Only this box's stretch of the list is reordered, so the indexes held by the other boxes
    // stay valid.
    std::sort(colors.begin() + static_cast<long>(box.begin), colors.begin() + static_cast<long>(box.end),
              [channel](const Bucket& a, const Bucket& b) {
                return channel == 0 ? a.r < b.r : channel == 1 ? a.g < b.g : a.b < b.b;
              });
    long total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colors[i].count;
    long running = 0;
    size_t split = box.begin + 1;
    // Stopping one short of the end leaves at least one colour in the second half. Counts of 5, 3
    // and 2 total 10: the first already reaches half, so the split falls after it.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      running += colors[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    *widest = {box.begin, split};
    // Adding a box can move the vector's storage and invalidate `widest`, so the first half is
    // written back before this.
    boxes.push_back({split, box.end});
  }
  std::vector<Swatch> swatches;
  for (const Box& b : boxes) {
    double r = 0, g = 0, bl = 0;
    long n = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      // Weighted by pixel count, so a common colour pulls the average towards itself. No box is
      // empty and each count is above 0, so `n` cannot be 0 in the division below.
      r += colors[i].r * colors[i].count;
      g += colors[i].g * colors[i].count;
      bl += colors[i].b * colors[i].count;
      n += colors[i].count;
    }
    // Stretches 0..31 over 0..255, so that 31 reaches full 255; 16 becomes 132.
    const auto to8 = [](double v5) { return std::clamp(static_cast<int>(std::lround(v5 * 255.0 / 31.0)), 0, 255); };
    swatches.push_back({QColor(to8(r / n), to8(g / n), to8(bl / n)), static_cast<int>(n)});
  }
  std::sort(swatches.begin(), swatches.end(),
            [](const Swatch& a, const Swatch& b) { return a.population > b.population; });
  return swatches;
}

std::optional<QColor> dominantColor(const QImage& image) {
  for (const Swatch& s : extractSwatches(image)) {
    // The test is on a swatch's averaged colour, not on single pixels: a large near-white
    // background is passed over for the next swatch.
    if (usable(s.color.red(), s.color.green(), s.color.blue())) return s.color;
  }
  return std::nullopt;
}

}  // namespace platform
