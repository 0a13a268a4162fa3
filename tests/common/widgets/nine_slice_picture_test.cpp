// A card's backdrop drawn from one small picture matches the backdrop drawn whole.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "common/widgets/nine_slice_picture.h"
#include "common/widgets/open_container_wrapper.h"

namespace {

// The buffer has size * ratio pixels while painters on it work in logical units: 30x20 at ratio 2
// is 60x40 pixels. A new QImage's memory is uninitialised, so without the fill the comparisons
// would read garbage.
QImage blank(QSize size, qreal ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

// Takes the maximum rather than the sum, so a limit of 1 bounds each channel by itself.
int difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
  // The loops follow the size of `a`, so `b` must be at least as large; the test passes two images
  // made with the same size and ratio.
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) largest = std::max(largest, difference(a.pixel(x, y), b.pixel(x, y)));
  }
  return largest;
}

TEST(NineSlicePicture, ACardBackdropFromItsCornersMatchesTheWholeOneAtEverySizeRadiusAndRatio) {
  struct Case {
    QSize size;
    qreal radius;
    qreal ratio;
  };
  const Case cases[] = {
      {{172, 247}, 4, 1},  // a home section's card
      {{180, 241}, 8, 2},  // the search grid's, on a doubled screen
      {{375, 160}, 12.5, 1},
      {{30, 20}, 4, 2},  // barely larger than its corners
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " r" << c.radius << " @"
                                    << c.ratio);
    QImage whole = blank(c.size, c.ratio);
    {
      QPainter p(&whole);
      OpenContainerWrapper::paintBackdrop(p, c.size, c.radius);
    }

    // Rounding up keeps a fractional radius inside its corner: 12.5 gives 13, and so margins of
    // 13, 13, 13 and 14 at the bottom.
    const int corner = int(std::ceil(c.radius));
    const QMargins margins(corner, corner, corner, corner + 1);
    const QSize small = NineSlicePicture::sizeFor(margins);
    QPixmap source(small * c.ratio);
    source.setDevicePixelRatio(c.ratio);
    source.fill(Qt::transparent);
    {
      QPainter p(&source);
      OpenContainerWrapper::paintBackdrop(p, small, c.radius);
    }
    const NineSlicePicture picture(source, margins);

    QImage sliced = blank(c.size, c.ratio);
    {
      QPainter p(&sliced);
      picture.paint(p, QRect(QPoint(0, 0), c.size));
    }
    EXPECT_LE(largestDifference(whole, sliced), 1);

    // Without its middle only the rim is drawn: the middle stays as it was.
    QImage rim = blank(c.size, c.ratio);
    {
      QPainter p(&rim);
      picture.paint(p, QRect(QPoint(0, 0), c.size), false);
    }
    // Counted in physical pixels, as pixel() is. For 30x20 at ratio 2 with corner 4, the 60x40
    // image loses 8 left, top and right and 10 at the bottom, leaving 44x22.
    const QRect middle =
        QRect(QPoint(0, 0), c.size * c.ratio)
            .adjusted(int(corner * c.ratio), int(corner * c.ratio), -int(corner * c.ratio), -int((corner + 1) * c.ratio));
    int wrong = 0;
    for (int y = 0; y < rim.height(); ++y) {
      for (int x = 0; x < rim.width(); ++x) {
        // The middle must equal the transparent fill exactly, since nothing may be painted there;
        // the rim gets the same tolerance of 1 as above.
        const bool right = middle.contains(x, y) ? rim.pixel(x, y) == qRgba(0, 0, 0, 0)
                                                 : difference(rim.pixel(x, y), whole.pixel(x, y)) <= 1;
        if (!right) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the rim unlike the whole backdrop, or of the middle drawn";
  }
}

}  // namespace
