// Decoding page images at the shown size, under the pixel budget, in bands, and
// from scrambled files left as they are on disk.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "comic_test_routes.h"
#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/cache/transport_unscrambler.h"
#include "support/async.h"

namespace {

using testing_support::await;

class DecoderTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString page(const char* name) { return write(name, QByteArray::fromStdString(sample::comicTestImage(name))); }

  QTemporaryDir dir;
  ComicImageDecoder decoder;
};

TEST_F(DecoderTest, DecodesAtTheShownWidthOrItsNaturalSize) {
  const QString path = page("800x1200-5.png");
  struct Case {
    int width;
    QSize expected;
  } cases[] = {{375 * 2, {750, 1125}}, {375, {375, 563}}, {0, {800, 1200}}, {1600, {800, 1200}}};
  for (const Case& c : cases) {
    const DecodeResult r = await(decoder.decode({path, false, c.width, std::nullopt}));
    ASSERT_TRUE(r.ok()) << c.width;
    EXPECT_EQ(r.image.size(), c.expected) << c.width;
    EXPECT_EQ(r.sourceSize, QSize(800, 1200));
  }
}

TEST_F(DecoderTest, BadFilesFailWithoutAllocatingTheirDeclaredSize) {
  const QString corrupt = write("c.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4000, '\x13'));
  const QString declaredHuge = write("h.png", QByteArray::fromStdString(sample::comicHugePng()));
  struct Case {
    QString path;
    DecodeResult::Failure failure;
  } cases[] = {{corrupt, DecodeResult::Failure::corrupt},
               {declaredHuge, DecodeResult::Failure::tooLarge},
               {dir.path() + "/missing.png", DecodeResult::Failure::notFound}};
  for (const Case& c : cases) {
    const DecodeResult r = await(decoder.decode({c.path, false, 375, std::nullopt}));
    EXPECT_EQ(r.failure, c.failure) << c.path.toStdString();
    EXPECT_TRUE(r.image.isNull());
  }
}

int colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Sampled pixels of `part` that differ clearly from the rows of `whole` starting
// at `top`, away from the edges between colours (where scaling blends a row).
int farFromRows(const QImage& part, const QImage& whole, int top) {
  int far = 0;
  for (int y = 0; y < part.height(); y += 7)
    for (int x = 3; x < part.width(); x += 29) {
      const int at = top + y;
      if (at < 1 || at + 1 >= whole.height() ||
          colourDistance(whole.pixelColor(x, at - 1), whole.pixelColor(x, at + 1)) > 60)
        continue;
      if (colourDistance(part.pixelColor(x, y), whole.pixelColor(x, at)) > 60) ++far;
    }
  return far;
}

TEST_F(DecoderTest, ABandOfATallStripHoldsOnlyItsRowsInEveryFormat) {
  // JPEG is clipped inside its reader, PNG is cut from the whole picture: the
  // bands must hold the same rows either way, at every scale.
  for (const char* name : {"400x6000-9.png", "400x6000-9.jpg"}) {
    const QString path = page(name);
    for (const int width : {200, 300, 400}) {
      const DecodeResult whole = await(decoder.decode({path, false, width, std::nullopt}));
      ASSERT_TRUE(whole.ok()) << name;
      const int height = whole.image.height();
      ASSERT_EQ(height, 6000 * width / 400);
      const QRect bands[] = {{0, 0, width, 400}, {0, 1001, width, 400}, {0, height - 250, width, 1024}};
      for (const QRect& band : bands) {
        const DecodeResult part = await(decoder.decode({path, false, width, band}));
        ASSERT_TRUE(part.ok()) << name << " " << width << " at " << band.top();
        const QRect inside = band.intersected(QRect(0, 0, width, height));
        EXPECT_EQ(part.image.size(), inside.size()) << name << " " << width << " at " << band.top();
        EXPECT_LT(part.image.sizeInBytes(), whole.image.sizeInBytes() / 5);
        EXPECT_EQ(farFromRows(part.image, whole.image, inside.top()), 0)
            << name << " " << width << " at " << band.top();
      }
    }
  }
}

TEST_F(DecoderTest, AScrambledFileIsUndoneInMemoryAndLeftAsItIsOnDisk) {
  const QByteArray plain = QByteArray::fromStdString(sample::comicTestImage("300x400-6.png"));
  QByteArray scrambled = plain;
  TransportUnscrambler::applyWhole(scrambled);
  const QString path = write("s.png", scrambled);
  const DecodeResult r = await(decoder.decode({path, true, 0, std::nullopt}));
  ASSERT_TRUE(r.ok());
  QImage expected;
  ASSERT_TRUE(expected.loadFromData(plain));
  EXPECT_EQ(r.image.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), scrambled);
  // Read as it is, the scrambled file does not decode.
  EXPECT_FALSE(await(decoder.decode({path, false, 0, std::nullopt})).ok());
}

}  // namespace
