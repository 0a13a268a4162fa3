/*
 * Checks that paintReady() keeps formats the painter can use directly and converts the others,
 * choosing the result by whether the image has alpha. A table of flat-coloured images goes through
 * it, and format, size and one pixel are compared with the input.
 */
#include "platform/paint_ready_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

QImage filled(QImage::Format format, QColor colour) {
  QImage image(4, 3, format);
  if (format == QImage::Format_Indexed8) {
    // Pixels of an indexed image are positions in the colour table, so the colour goes into entry
    // 0 and the fill writes that index. rgba() keeps the alpha, which the translucent palette case
    // depends on.
    image.setColorTable({colour.rgba()});
    image.fill(0);
  } else {
    image.fill(colour);
  }
  return image;
}

struct Case {
  const char* name;
  QImage::Format given;
  QColor colour;
  QImage::Format expected;
};

}  // namespace

// Every decoded form comes out as one the raster painter draws as it is, with
// the same colours and alpha.
TEST(PaintReady, ConvertsOnlyWhatThePainterWouldConvertOnEveryPaint) {
  const Case cases[] = {
      {"opaque 32-bit stays", QImage::Format_RGB32, QColor(10, 120, 200), QImage::Format_RGB32},
      {"premultiplied stays", QImage::Format_ARGB32_Premultiplied, QColor(10, 120, 200, 128),
       QImage::Format_ARGB32_Premultiplied},
      {"grey keeps its byte a pixel", QImage::Format_Grayscale8, QColor(90, 90, 90), QImage::Format_Grayscale8},
      {"alpha is premultiplied", QImage::Format_ARGB32, QColor(10, 120, 200, 128), QImage::Format_ARGB32_Premultiplied},
      {"an opaque palette becomes 32-bit", QImage::Format_Indexed8, QColor(200, 30, 40), QImage::Format_RGB32},
      {"a palette with alpha keeps it", QImage::Format_Indexed8, QColor(200, 30, 40, 100),
       QImage::Format_ARGB32_Premultiplied},
      {"24-bit becomes 32-bit", QImage::Format_RGB888, QColor(1, 2, 3), QImage::Format_RGB32},
      {"16 bits a channel with alpha", QImage::Format_RGBA64, QColor(250, 140, 20, 200),
       QImage::Format_ARGB32_Premultiplied},
  };
  for (const Case& c : cases) {
    const QImage given = filled(c.given, c.colour);
    const QImage ready = platform::paintReady(given);
    EXPECT_EQ(ready.format(), c.expected) << c.name;
    EXPECT_EQ(ready.size(), given.size()) << c.name;
    const QColor shown = ready.pixelColor(2, 1);
    const QColor wanted = given.pixelColor(2, 1);
    // Premultiplying rounds: red 200 at alpha 100 is stored as 78 and reads back as about 199,
    // hence the margins.
    EXPECT_NEAR(shown.alpha(), wanted.alpha(), 1) << c.name;
    EXPECT_NEAR(shown.red(), wanted.red(), 2) << c.name;
    EXPECT_NEAR(shown.green(), wanted.green(), 2) << c.name;
    EXPECT_NEAR(shown.blue(), wanted.blue(), 2) << c.name;
  }
  // A null image has no pixels to convert and must come back null.
  EXPECT_TRUE(platform::paintReady(QImage()).isNull());
}
