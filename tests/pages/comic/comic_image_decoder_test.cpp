// Decoding page images at the shown size, under the pixel budget, in bands, and
// from scrambled files left as they are on disk.

#include <gtest/gtest.h>

#include <QBuffer>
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

TEST_F(DecoderTest, ABandOfATallStripHoldsOnlyItsRows) {
  const QString path = page("400x6000-9.png");
  const DecodeResult whole = await(decoder.decode({path, false, 200, std::nullopt}));
  ASSERT_TRUE(whole.ok());
  ASSERT_EQ(whole.image.size(), QSize(200, 3000));
  const QRect band(0, 1000, 200, 400);
  const DecodeResult part = await(decoder.decode({path, false, 200, band}));
  ASSERT_TRUE(part.ok());
  EXPECT_EQ(part.image.size(), band.size());
  EXPECT_LT(part.image.sizeInBytes(), whole.image.sizeInBytes() / 5);
  for (int y = 10; y < band.height(); y += 97)
    EXPECT_EQ(part.image.pixel(100, y), whole.image.pixel(100, band.top() + y)) << y;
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
