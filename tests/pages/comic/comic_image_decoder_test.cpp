// Decoding page images at the shown size, under the pixel budget, in bands, and
// from scrambled files left as they are on disk.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QSemaphore>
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
  CountingFile(const QString& path, std::atomic<qint64>* read) : QFile(path), read_(read) {}

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = QFile::readData(data, max);
    if (n > 0) *read_ += n;
    return n;
  }

 private:
  std::atomic<qint64>* read_;
};

// An opener that counts the files opened and the bytes read from them.
struct CountedReads {
  std::atomic<int> opens = 0;
  std::atomic<qint64> read = 0;

  ComicImageDecoder::SourceOpener opener() {
    return [this](const QString& file) -> std::unique_ptr<QIODevice> {
      ++opens;
      auto device = std::make_unique<CountingFile>(file, &read);
      if (!device->open(QIODevice::ReadOnly)) return nullptr;
      return device;
    };
  }
};

TEST_F(DecoderTest, TheBandsAndPreviewOfAStripAskedTogetherReadItsFileOncePerPass) {
  // As a strip asks when it is placed: its preview, then every band that one paint
  // shows. A JPEG's bands and preview come from one read of its file; a PNG's bands
  // from one pass down its rows and its preview from a pass of its own.
  struct Case {
    const char* name;
    int passes;
  } cases[] = {{"400x6000-9.png", 2}, {"400x6000-9.jpg", 1}};
  for (const Case& c : cases) {
    const QString path = page(c.name);
    CountedReads reads;
    ComicImageDecoder counted;
    counted.setSourceOpener(reads.opener());
    const int width = 300, height = 4500, bandHeight = 1024;
    QCoro::Task<DecodeResult> preview = counted.decode({path, false, width, std::nullopt, true});
    std::vector<QRect> bands;
    std::vector<QCoro::Task<DecodeResult>> parts;
    for (int top = 0; top < height; top += bandHeight) {
      bands.emplace_back(0, top, width, std::min(bandHeight, height - top));
      parts.push_back(counted.decode({path, false, width, bands.back()}));
    }
    const DecodeResult whole = await(decoder.decode({path, false, width, std::nullopt}));
    ASSERT_TRUE(whole.ok()) << c.name;

    const DecodeResult small = await(std::move(preview));
    ASSERT_TRUE(small.ok()) << c.name;
    EXPECT_LE(qint64(small.image.width()) * small.image.height(), ComicImageDecoder::kPreviewPixels) << c.name;
    EXPECT_NEAR(double(small.image.height()) / small.image.width(), 15.0, 0.1) << c.name;
    // The whole strip, only smaller (a few samples on the edges between colours may blend).
    EXPECT_LE(comic_test::farPixels(small.image, whole.image), 20) << c.name;
    for (size_t i = 0; i < bands.size(); ++i) {
      const DecodeResult part = await(std::move(parts[i]));
      ASSERT_TRUE(part.ok()) << c.name << " band " << i;
      EXPECT_EQ(part.image.size(), bands[i].size()) << c.name << " band " << i;
      EXPECT_EQ(farFromRows(part.image, whole.image, bands[i].top()), 0) << c.name << " band " << i;
    }
    EXPECT_EQ(reads.opens.load(), c.passes) << c.name;
    EXPECT_LE(reads.read.load(), c.passes * QFileInfo(path).size()) << c.name;
  }
}

TEST_F(DecoderTest, TheFirstBandOfAPngStripComesFromItsFirstRowsWithoutWaitingForThePreview) {
  // Noise: every row of the file takes the same share of its bytes.
  const QByteArray bytes = QByteArray::fromStdString(sample::comicTestImage("300x8000-5n.png"));
  const QString path = write("first.png", bytes);
  QImage file;
  ASSERT_TRUE(file.loadFromData(bytes));
  // The preview's pass is held at its opening until the band has come.
  QSemaphore held;
  std::atomic<int> opens = 0;
  std::atomic<qint64> read = 0;
  ComicImageDecoder counted;
  counted.setSourceOpener([&](const QString& name) -> std::unique_ptr<QIODevice> {
    if (++opens == 2) held.acquire();
    auto device = std::make_unique<CountingFile>(name, &read);
    if (!device->open(QIODevice::ReadOnly)) return nullptr;
    return device;
  });
  // Let go before the decoder waits for its threads, whatever happens below.
  auto release = qScopeGuard([&] { held.release(); });
  QCoro::Task<DecodeResult> preview = counted.decode({path, false, 300, std::nullopt, true});
  const DecodeResult band = await(counted.decode({path, false, 300, QRect(0, 0, 300, 1000)}));
  ASSERT_TRUE(band.ok());
  EXPECT_EQ(band.image.convertToFormat(QImage::Format_RGB32),
            file.copy(0, 0, 300, 1000).convertToFormat(QImage::Format_RGB32));
  // Only its own rows were read: an eighth of the file, and what the reads run ahead.
  EXPECT_LE(read.load(), bytes.size() / 8 + 64 * 1024);
  release.dismiss();
  held.release();
  const DecodeResult small = await(std::move(preview));
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(opens.load(), 2);
}

TEST_F(DecoderTest, AJumpDownAPngStripInflatesTheRowsAboveOnceAndTheNextBandOnlyItsOwn) {
  // Noise: every row of the file takes the same share of its bytes. Plain and in
  // the transport form, undone as it streams.
  const QByteArray plain = QByteArray::fromStdString(sample::comicTestImage("300x8000-3n.png"));
  QImage file;
  ASSERT_TRUE(file.loadFromData(plain));
  file = file.convertToFormat(QImage::Format_RGB32);
  const double perRow = double(plain.size()) / 8000;
  // What the reads run ahead of the rows inflated: a file buffer and a compressed chunk or two.
  const qint64 slack = 64 * 1024;
  for (const bool scrambled : {false, true}) {
    QByteArray bytes = plain;
    if (scrambled) TransportUnscrambler::applyWhole(bytes);
    const QString path = write(scrambled ? "scrambled.png" : "plain.png", bytes);
    CountedReads reads;
    ComicImageDecoder counted;
    counted.setSourceOpener(reads.opener());
    const auto band = [&](int i) { return DecodeRequest{path, scrambled, 300, QRect(0, i * 500, 300, 500)}; };
    const auto rowsOf = [&](int i) { return file.copy(0, i * 500, 300, 500); };

    // Into the middle: band 8 holds rows 4000 to 4499.
    const DecodeResult middle = await(counted.decode(band(8)));
    ASSERT_TRUE(middle.ok()) << scrambled;
    EXPECT_EQ(middle.image.convertToFormat(QImage::Format_RGB32), rowsOf(8)) << scrambled;
    // Its neighbours come from the same pass: three bands kept above, three read on below.
    ASSERT_TRUE(testing_support::spinUntil([&] { return counted.cached(band(5)) && counted.cached(band(11)); }));
    EXPECT_EQ(counted.cached(band(5))->convertToFormat(QImage::Format_RGB32), rowsOf(5)) << scrambled;
    EXPECT_EQ(counted.cached(band(11))->convertToFormat(QImage::Format_RGB32), rowsOf(11)) << scrambled;
    const qint64 afterJump = reads.read.load();
    EXPECT_LE(afterJump, qint64(perRow * 12 * 500) + slack) << scrambled;

    // The next band below goes on from where the pass stopped.
    const DecodeResult next = await(counted.decode(band(12)));
    ASSERT_TRUE(next.ok()) << scrambled;
    EXPECT_EQ(next.image.convertToFormat(QImage::Format_RGB32), rowsOf(12)) << scrambled;
    ASSERT_TRUE(testing_support::spinUntil([&] { return counted.cached(band(15)).has_value(); }));
    EXPECT_LE(reads.read.load() - afterJump, qint64(perRow * 4 * 500) + slack) << scrambled;
    EXPECT_EQ(reads.opens.load(), 1) << scrambled;
  }
}

TEST_F(DecoderTest, APngPageTooLargeForOnePictureAtItsNaturalSizeComesWholeAtTheWidthShown) {
  // A long page of 720 x 50,000: held whole at its natural size it passes the
  // allocation limit of Qt's reader: it is scaled as it is read.
  const QString path = page("720x50000-4.png");
  QImage file;
  {
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    file = QImageReader(path).read().convertToFormat(QImage::Format_RGB32);
    QImageReader::setAllocationLimit(limit);
  }
  ASSERT_EQ(file.size(), QSize(720, 50000));
  struct Case {
    int width;
    QSize expected;
  } cases[] = {{375, {375, 26042}},
               // At its natural width it has more pixels than any one picture may have.
               {0, {415, 28867}}};
  for (const Case& c : cases) {
    const DecodeResult r = await(decoder.decode({path, false, c.width, std::nullopt}));
    ASSERT_TRUE(r.ok()) << c.width;
    EXPECT_EQ(r.sourceSize, QSize(720, 50000));
    ASSERT_EQ(r.image.size(), c.expected) << c.width;
    const QImage expected = file.scaled(c.expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(farFromRows(r.image.convertToFormat(QImage::Format_RGB32), expected, 0), 0) << c.width;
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
