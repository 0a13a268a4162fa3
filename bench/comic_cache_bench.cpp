// The comic image cache's own costs:
// - 100 images of about 200 KB from the sample service through the cache
//   manager (a fresh cache each round), against curl --parallel --parallel-max 10
//   fetching the same URLs;
// - unscrambling while writing a body in chunks, against a plain write;
// - decoding an 800 x 1200 page at its shown width through the decoder,
//   against a bare QImageReader with the same scaled size;
// - a tall strip of 800 x 26000 shown 750 wide through the decoder: every band
//   of it asked at once, two bands of its middle (a jump into it) and its preview;
// - a strip of 800 x 30000 shown 750 wide, PNG against JPEG: the first band on
//   screen as a strip asks for it when placed (with its preview), a jump into its
//   middle against every band of it, and after a jump the next band below that
//   is not made yet.

#include "comic_test_routes.h"
#include "pages/comic/cache/cache_file_writer.h"
#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "sample_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

struct Loopback {
  sample::SampleService service;
  Loopback() {
    if (!service.start()) std::abort();
  }
  QString url(int i) const {
    return QString::fromStdString(service.root("static")) + QStringLiteral("comic/image/256x256-%1n.png").arg(i + 1);
  }
};

Loopback& loopback() {
  static Loopback* l = new Loopback;
  return *l;
}

void BM_CacheManagerFetch100(benchmark::State& state) {
  for (int i = 0; i < 100; ++i)
    (void)sample::comicTestImage(QStringLiteral("256x256-%1n.png").arg(i + 1).toStdString());
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto cache = std::make_unique<MyCacheManager>(dir.path() + QStringLiteral("/customCacheKey"));
    int closed = 0;
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      FileStream* stream = cache->getFileStream(loopback().url(i), QStringLiteral("k%1").arg(i));
      QObject::connect(stream, &FileStream::closed, [&closed] { ++closed; });
    }
    while (closed < 100) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}
BENCHMARK(BM_CacheManagerFetch100)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurlParallel100(benchmark::State& state) {
  QStringList args{QStringLiteral("--silent"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                   QStringLiteral("10")};
  QTemporaryDir dir;
  for (int i = 0; i < 100; ++i) args << loopback().url(i) << QStringLiteral("-o") << dir.filePath(QString::number(i));
  for (auto _ : state) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0) state.SkipWithError("curl failed");
  }
}
BENCHMARK(BM_CurlParallel100)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

QByteArray body() {
  QByteArray bytes(200 * 1024, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  return bytes;
}

// Through the cache's own writer, as a download writes: chunks handed to the
// writing thread, then the file named once its length is checked.
void writeInChunks(benchmark::State& state, bool unscramble) {
  const QByteArray source = body();
  QTemporaryDir dir;
  QThreadPool writers;
  writers.setMaxThreadCount(1);
  for (auto _ : state) {
    CacheFileWriter writer(writers, dir.filePath(QStringLiteral("f")), unscramble);
    for (qsizetype at = 0; at < source.size(); at += 16384) writer.write(source.mid(at, 16384));
    QFuture<CacheFileWriter::Outcome> done = writer.finish(source.size());
    done.waitForFinished();
    if (done.result().kind != CacheFileWriter::Outcome::Kind::stored)
      state.SkipWithError(done.result().message.toStdString().c_str());
  }
}
void BM_WriteUnscrambled(benchmark::State& state) { writeInChunks(state, true); }
void BM_WritePlain(benchmark::State& state) { writeInChunks(state, false); }
BENCHMARK(BM_WriteUnscrambled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMicrosecond);

QString pageFile() {
  static QTemporaryDir* dir = new QTemporaryDir;
  const QString path = dir->filePath(QStringLiteral("p.png"));
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(sample::comicTestImage("800x1200-3.png")));
  }
  return path;
}

void BM_DecoderShownSize(benchmark::State& state) {
  const QString path = pageFile();
  for (auto _ : state) {
    DecodeResult r = ComicImageDecoder::decodeNow({path, false, 750, std::nullopt});
    benchmark::DoNotOptimize(r);
  }
}
void BM_BareReaderScaled(benchmark::State& state) {
  const QString path = pageFile();
  for (auto _ : state) {
    QImageReader reader(path);
    reader.setScaledSize(QSize(750, 1125));
    QImage image = reader.read();
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecoderShownSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReaderScaled)->Unit(benchmark::kMillisecond);

// One band of 1024 shown rows from the middle of an 800 x 15000 strip shown
// 750 wide, against the whole strip at that width: arg 0 PNG, 1 JPEG.
// A sample comic picture of the given name, written once to a folder of the run.
QString sampleFile(const QString& name) {
  static QTemporaryDir* dir = new QTemporaryDir;
  const QString path = dir->filePath(name);
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(sample::comicTestImage(name.toStdString())));
  }
  return path;
}
QString stripFile(bool jpeg) {
  return sampleFile(jpeg ? QStringLiteral("800x15000-4.jpg") : QStringLiteral("800x15000-4.png"));
}
void BM_StripBand(benchmark::State& state) {
  const QString path = stripFile(state.range(0) == 1);
  for (auto _ : state) {
    DecodeResult r = ComicImageDecoder::decodeNow({path, false, 750, QRect(0, 7168, 750, 1024)});
    if (!r.ok()) state.SkipWithError("band failed");
    benchmark::DoNotOptimize(r);
  }
}
void BM_StripWhole(benchmark::State& state) {
  const QString path = stripFile(state.range(0) == 1);
  for (auto _ : state) {
    DecodeResult r = ComicImageDecoder::decodeNow({path, false, 750, std::nullopt});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StripBand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// arg 0 PNG, 1 JPEG; a fresh decoder each round, so that nothing comes from its memory.
QString tallStripFile(bool jpeg) {
  return sampleFile(jpeg ? QStringLiteral("800x26000-6.jpg") : QStringLiteral("800x26000-6.png"));
}
constexpr int kTallShownWidth = 750, kTallShownHeight = 24375, kTallBand = 1024;

void awaitBands(benchmark::State& state, bool jpeg, int firstBand, int lastBand) {
  const QString path = tallStripFile(jpeg);
  for (auto _ : state) {
    ComicImageDecoder decoder;
    std::vector<QCoro::Task<DecodeResult>> bands;
    for (int band = firstBand; band <= lastBand; ++band) {
      const int top = band * kTallBand;
      bands.push_back(decoder.decode(
          {path, false, kTallShownWidth, QRect(0, top, kTallShownWidth, std::min(kTallBand, kTallShownHeight - top))}));
    }
    for (auto& band : bands)
      if (!QCoro::waitFor(std::move(band)).ok()) state.SkipWithError("band failed");
  }
}
void BM_TallStripAllBands(benchmark::State& state) {
  awaitBands(state, state.range(0) == 1, 0, (kTallShownHeight - 1) / kTallBand);
}
void BM_TallStripJump(benchmark::State& state) { awaitBands(state, state.range(0) == 1, 11, 12); }
BENCHMARK(BM_TallStripAllBands)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallStripJump)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TallStripPreview(benchmark::State& state) {
  const QString path = tallStripFile(state.range(0) == 1);
  for (auto _ : state) {
    ComicImageDecoder decoder;
    if (!QCoro::waitFor(decoder.decode({path, false, kTallShownWidth, std::nullopt, true})).ok())
      state.SkipWithError("preview failed");
  }
}
BENCHMARK(BM_TallStripPreview)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// arg 0 PNG, 1 JPEG: 28125 rows shown, in 28 bands of 1024.
QString longStripFile(bool jpeg) {
  return sampleFile(jpeg ? QStringLiteral("800x30000-7.jpg") : QStringLiteral("800x30000-7.png"));
}
constexpr int kLongShownHeight = 28125;

DecodeRequest longBand(const QString& path, int band) {
  const int top = band * kTallBand;
  return {path, false, kTallShownWidth, QRect(0, top, kTallShownWidth, std::min(kTallBand, kLongShownHeight - top))};
}

// The preview and the first band asked together; the time until the band has come.
void BM_LongStripFirstBand(benchmark::State& state) {
  const QString path = longStripFile(state.range(0) == 1);
  for (auto _ : state) {
    auto decoder = std::make_unique<ComicImageDecoder>();
    QCoro::Task<DecodeResult> preview = decoder->decode({path, false, kTallShownWidth, std::nullopt, true});
    if (!QCoro::waitFor(decoder->decode(longBand(path, 0))).ok()) state.SkipWithError("band failed");
    state.PauseTiming();
    if (!QCoro::waitFor(std::move(preview)).ok()) state.SkipWithError("preview failed");
    decoder.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LongStripFirstBand)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void awaitLongBands(benchmark::State& state, int firstBand, int lastBand) {
  const QString path = longStripFile(state.range(0) == 1);
  for (auto _ : state) {
    auto decoder = std::make_unique<ComicImageDecoder>();
    std::vector<QCoro::Task<DecodeResult>> bands;
    for (int band = firstBand; band <= lastBand; ++band) bands.push_back(decoder->decode(longBand(path, band)));
    for (auto& band : bands)
      if (!QCoro::waitFor(std::move(band)).ok()) state.SkipWithError("band failed");
    // The neighbours it goes on to cut are no part of the jump.
    state.PauseTiming();
    decoder.reset();
    state.ResumeTiming();
  }
}
void BM_LongStripAllBands(benchmark::State& state) { awaitLongBands(state, 0, (kLongShownHeight - 1) / kTallBand); }
void BM_LongStripJump(benchmark::State& state) { awaitLongBands(state, 14, 15); }
BENCHMARK(BM_LongStripAllBands)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongStripJump)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// After a jump into bands 14 and 15, once the decoder has settled: the next band
// below that is not made yet. A PNG's pass goes on to cut the bands beside the
// jump from the rows it holds or reads on to, so the next is the one past them; a
// JPEG decodes each band from only its own rows, so nothing is cut ahead of it.
void BM_LongStripNextAfterJump(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1;
  const QString path = longStripFile(jpeg);
  const int next = jpeg ? 16 : 16 + ComicImageDecoder::kNeighbourBands;
  for (auto _ : state) {
    state.PauseTiming();
    auto decoder = std::make_unique<ComicImageDecoder>();
    QCoro::Task<DecodeResult> first = decoder->decode(longBand(path, 14));
    QCoro::Task<DecodeResult> second = decoder->decode(longBand(path, 15));
    if (!QCoro::waitFor(std::move(first)).ok() || !QCoro::waitFor(std::move(second)).ok())
      state.SkipWithError("jump failed");
    if (!jpeg)
      while (!decoder->cached(longBand(path, next - 1))) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (decoder->cached(longBand(path, next))) state.SkipWithError("next band made ahead");
    state.ResumeTiming();
    if (!QCoro::waitFor(decoder->decode(longBand(path, next))).ok()) state.SkipWithError("band failed");
    state.PauseTiming();
    decoder.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LongStripNextAfterJump)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole strip at the shown width in one picture, as Qt's reader gives it.
void BM_LongStripQtWhole(benchmark::State& state) {
  const QString path = longStripFile(state.range(0) == 1);
  for (auto _ : state) {
    QImageReader reader(path);
    reader.setScaledSize(QSize(kTallShownWidth, kLongShownHeight));
    QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_LongStripQtWhole)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
