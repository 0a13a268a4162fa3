// Decoding page images at the shown size, under the pixel budget, in bands, and
// from scrambled files left as they are on disk.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "comic_test_routes.h"
#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/cache/transport_unscrambler.h"
#include "pages/comic/picture_match.h"
#include "support/async.h"

namespace {

using comic_test::colourDistance;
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

// A file that counts the bytes read from it.
class CountingFile : public QFile {
 public:
  CountingFile(const QString& path, qint64* read) : QFile(path), read_(read) {}

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = QFile::readData(data, max);
    if (n > 0) *read_ += n;
    return n;
  }

 private:
  qint64* read_;
};

TEST_F(DecoderTest, TheBandsAndPreviewOfAStripAskedTogetherComeFromOneReadOfItsFile) {
  // As a strip asks when it is placed: its preview, then every band that one paint shows.
  for (const char* name : {"400x6000-9.png", "400x6000-9.jpg"}) {
    const QString path = page(name);
    int opens = 0;
    qint64 read = 0;
    ComicImageDecoder counted;
    counted.setSourceOpener([&](const QString& file) -> std::unique_ptr<QIODevice> {
      ++opens;
      auto device = std::make_unique<CountingFile>(file, &read);
      if (!device->open(QIODevice::ReadOnly)) return nullptr;
      return device;
    });
    const int width = 300, height = 4500, bandHeight = 1024;
    QCoro::Task<DecodeResult> preview = counted.decode({path, false, width, std::nullopt, true});
    std::vector<QRect> bands;
    std::vector<QCoro::Task<DecodeResult>> parts;
    for (int top = 0; top < height; top += bandHeight) {
      bands.emplace_back(0, top, width, std::min(bandHeight, height - top));
      parts.push_back(counted.decode({path, false, width, bands.back()}));
    }
    const DecodeResult whole = await(decoder.decode({path, false, width, std::nullopt}));
    ASSERT_TRUE(whole.ok()) << name;

    const DecodeResult small = await(std::move(preview));
    ASSERT_TRUE(small.ok()) << name;
    EXPECT_LE(qint64(small.image.width()) * small.image.height(), ComicImageDecoder::kPreviewPixels) << name;
    EXPECT_NEAR(double(small.image.height()) / small.image.width(), 15.0, 0.1) << name;
    // The whole strip, only smaller (a few samples on the edges between colours may blend).
    EXPECT_LE(comic_test::farPixels(small.image, whole.image), 20) << name;
    for (size_t i = 0; i < bands.size(); ++i) {
      const DecodeResult part = await(std::move(parts[i]));
      ASSERT_TRUE(part.ok()) << name << " band " << i;
      EXPECT_EQ(part.image.size(), bands[i].size()) << name << " band " << i;
      EXPECT_EQ(farFromRows(part.image, whole.image, bands[i].top()), 0) << name << " band " << i;
    }
    EXPECT_EQ(opens, 1) << name;
    EXPECT_EQ(read, QFileInfo(path).size()) << name;
  }
}

TEST_F(DecoderTest, ADecodedPngStripCutsTheNeighboursOfABandFromTheSameRead) {
  const QString path = page("400x6000-9.png");
  int opens = 0;
  decoder.setSourceOpener([&](const QString& file) {
    ++opens;
    return ComicImageDecoder::openFile(file);
  });
  // Bands of 1024 rows of the strip shown 300 wide (4500 rows), as a strip asks for them.
  const auto band = [&](int i) {
    return DecodeRequest{path, false, 300, QRect(0, i * 1024, 300, std::min(1024, 4500 - i * 1024))};
  };
  ASSERT_TRUE(await(decoder.decode(band(1))).ok());
  // Scrolling on finds the next bands made already, above and below.
  EXPECT_TRUE(testing_support::spinUntil([&] {
    return decoder.cached(band(0)) && decoder.cached(band(2)) && decoder.cached(band(3)) && decoder.cached(band(4));
  }));
  EXPECT_EQ(opens, 1);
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
