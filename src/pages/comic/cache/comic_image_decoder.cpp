#include "pages/comic/cache/comic_image_decoder.h"

#include "pages/comic/cache/png_row_reader.h"
#include "pages/comic/cache/png_strip_cursor.h"
#include "pages/comic/cache/transport_unscrambler.h"
#include "platform/background_work.h"
#include "platform/paint_ready_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <memory>

QString DecodeRequest::cacheKey() const {
  QString key = stripKey();
  if (band) key += QStringLiteral("|%1,%2,%3,%4").arg(band->x()).arg(band->y()).arg(band->width()).arg(band->height());
  if (preview) key += QStringLiteral("|preview");
  return key;
}

QString DecodeRequest::stripKey() const {
  return path + QLatin1Char('|') + QString::number(targetWidth) + QLatin1Char('|') +
         QLatin1Char(unscramble ? '1' : '0');
}

namespace {

using Failure = DecodeResult::Failure;

constexpr char kThreadName[] = "comic decoder";

// What one read of a strip's file leaves for cutting its bands.
struct StripSource {
  Failure failure = Failure::none;
  QSize source;      // natural size
  QSize target;      // at the asked width
  QByteArray bytes;  // formats that clip while decoding: each band is decoded from these
  QImage decoded;    // other formats: the whole picture at its natural size, decoded once
  QImage preview;
  // A PNG: one pass down its rows cuts the bands (one cut at a time), and its
  // preview comes from a pass of its own over a fresh reading of the file.
  std::shared_ptr<PngStripCursor> rows;
  PngStripCursor::Opener reopen;
};

Failure headerFailure(QSize source) {
  if (!source.isValid() || source.isEmpty()) return Failure::corrupt;
  if (static_cast<qint64>(source.width()) * source.height() > ComicImageDecoder::kMaxSourcePixels)
    return Failure::tooLarge;
  return Failure::none;
}

QSize shownSizeOf(QSize source, int targetWidth) {
  if (targetWidth <= 0 || targetWidth >= source.width()) return source;
  return {targetWidth,
          std::max(1, static_cast<int>(std::lround(double(source.height()) * targetWidth / source.width())))};
}

QSize previewSizeOf(QSize target) {
  const double pixels = double(target.width()) * target.height();
  const double f = std::min(1.0, std::sqrt(double(ComicImageDecoder::kPreviewPixels) / pixels));
  return {std::max(1, static_cast<int>(std::lround(target.width() * f))),
          std::max(1, static_cast<int>(std::lround(target.height() * f)))};
}

// Formats whose reader decodes only the rows of a clip (JPEG): a band then costs
// about its share of the strip. Others decode the whole picture for any clip.
bool readerClipsWhileDecoding(QImageReader& reader) {
  return reader.supportsOption(QImageIOHandler::ClipRect) && reader.supportsOption(QImageIOHandler::ScaledSize) &&
         reader.transformation() == QImageIOHandler::TransformationNone;
}

// The source rows behind the rows `clip` of the picture scaled to `target`,
// widened to whole blocks of `block`, and their count at the target scale.
struct SourceRows {
  int top = 0;
  int bottom = 0;
  int scaledRows = 0;
  double perShownRow = 1;
};

SourceRows sourceRowsOf(QSize source, QSize target, QRect clip, int block) {
  SourceRows rows;
  rows.perShownRow = double(source.height()) / target.height();
  rows.top = static_cast<int>(std::floor(clip.top() * rows.perShownRow)) / block * block;
  rows.bottom =
      std::min(source.height(),
               (static_cast<int>(std::ceil((clip.bottom() + 1) * rows.perShownRow)) + block - 1) / block * block);
  rows.scaledRows = std::max(1, static_cast<int>(std::lround((rows.bottom - rows.top) / rows.perShownRow)));
  return rows;
}

// `scaled`: the source rows `rows` at the target scale; the band is cut from them.
QImage bandFromScaledRows(const QImage& scaled, const SourceRows& rows, QRect clip) {
  const int offset = std::clamp(static_cast<int>(std::lround(clip.top() - rows.top / rows.perShownRow)), 0,
                                std::max(0, scaled.height() - clip.height()));
  return scaled.copy(QRect(clip.x(), offset, clip.width(), std::min(clip.height(), scaled.height())));
}

// Widened to blocks of 8 rows, so that the reader may decode at a reduced scale.
QImage decodeBandClipped(const QByteArray& bytes, QSize source, QSize target, QRect clip) {
  const SourceRows rows = sourceRowsOf(source, target, clip, 8);
  if (rows.bottom <= rows.top) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setClipRect(QRect(0, rows.top, source.width(), rows.bottom - rows.top));
  reader.setScaledSize(QSize(target.width(), rows.scaledRows));
  const QImage decoded = reader.read();
  if (decoded.isNull()) return {};
  return bandFromScaledRows(decoded, rows, clip);
}

QImage cutBandFromDecoded(const QImage& decoded, QSize target, QRect clip) {
  if (decoded.size() == target) return decoded.copy(clip);
  const SourceRows rows = sourceRowsOf(decoded.size(), target, clip, 1);
  if (rows.bottom <= rows.top) return {};
  const QImage scaled = decoded.copy(0, rows.top, decoded.width(), rows.bottom - rows.top)
                            .scaled(target.width(), rows.scaledRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return bandFromScaledRows(scaled, rows, clip);
}

// Whether the file behind `device` is a PNG, seen without consuming any of it.
bool startsAsPng(QIODevice& device, bool unscramble) {
  QByteArray head = device.peek(8);
  if (unscramble) TransportUnscrambler::applyWhole(head);
  return PngRowReader::isPng(head);
}

PngStripCursor::Opener reopenerOf(const ComicImageDecoder::SourceOpener& opener, const QString& path) {
  return [opener, path] { return opener(path); };
}

StripSource loadStrip(const ComicImageDecoder::SourceOpener& opener, const DecodeRequest& strip, bool withPreview) {
  StripSource loaded;
  std::unique_ptr<QIODevice> device = opener(strip.path);
  if (device && startsAsPng(*device, strip.unscramble)) {
    auto rows = std::make_unique<PngRowReader>(std::move(device), strip.unscramble);
    if (!rows->interlaced()) {
      loaded.failure = rows->ok() ? headerFailure(rows->size()) : Failure::corrupt;
      if (loaded.failure != Failure::none) return loaded;
      loaded.source = rows->size();
      loaded.target = shownSizeOf(loaded.source, strip.targetWidth);
      loaded.reopen = reopenerOf(opener, strip.path);
      loaded.rows = std::make_shared<PngStripCursor>(loaded.reopen, strip.unscramble, std::move(rows), loaded.target);
      return loaded;
    }
    // Interlaced rows come in passes over the whole picture: it is read whole below.
    device = opener(strip.path);
  }
  if (!device) {
    loaded.failure = Failure::notFound;
    return loaded;
  }
  // The file's bytes, undone in memory when scrambled (the file stays as it is).
  QByteArray bytes = device->readAll();
  if (strip.unscramble) TransportUnscrambler::applyWhole(bytes);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  loaded.source = reader.size();
  loaded.failure = headerFailure(loaded.source);
  if (loaded.failure != Failure::none) return loaded;
  loaded.target = shownSizeOf(loaded.source, strip.targetWidth);
  if (readerClipsWhileDecoding(reader)) {
    loaded.bytes = bytes;
    if (withPreview) {
      // Decoded at a reduced scale by the reader itself: cheap however tall the strip.
      reader.setScaledSize(previewSizeOf(loaded.target));
      loaded.preview = platform::paintReady(reader.read());
      if (loaded.preview.isNull()) loaded.failure = Failure::corrupt;
    }
    return loaded;
  }
  loaded.decoded = reader.read();
  if (loaded.decoded.isNull()) {
    loaded.failure = Failure::corrupt;
    return loaded;
  }
  if (loaded.decoded.size() != loaded.source) {
    // Turned by its orientation tag: the decoded picture is the truth.
    loaded.source = loaded.decoded.size();
    loaded.target = shownSizeOf(loaded.source, strip.targetWidth);
  }
  if (withPreview)
    loaded.preview = platform::paintReady(
        loaded.decoded.scaled(previewSizeOf(loaded.target), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return loaded;
}

// The whole of a PNG strip in one pass of its own, at the preview's size.
QImage previewOfRows(const PngStripCursor::Opener& reopen, bool unscramble, QSize target) {
  std::unique_ptr<QIODevice> device = reopen();
  if (!device) return {};
  return PngStripCursor::scaledWhole(std::make_unique<PngRowReader>(std::move(device), unscramble),
                                     previewSizeOf(target));
}

QImage cutPartOf(const StripSource& strip, const DecodeRequest& part) {
  if (part.preview && strip.rows) return previewOfRows(strip.reopen, part.unscramble, strip.target);
  if (part.preview) {
    if (!strip.preview.isNull()) return strip.preview;
    if (!strip.decoded.isNull())
      return strip.decoded.scaled(previewSizeOf(strip.target), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer;
    buffer.setData(strip.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(previewSizeOf(strip.target));
    return reader.read();
  }
  const QRect clip = part.band.value_or(QRect()).intersected(QRect(QPoint(0, 0), strip.target));
  if (clip.isEmpty()) return {};
  if (strip.rows) return strip.rows->band(clip);
  if (!strip.decoded.isNull()) return cutBandFromDecoded(strip.decoded, strip.target, clip);
  return decodeBandClipped(strip.bytes, strip.source, strip.target, clip);
}

// A band or the preview of a loaded strip, ready to paint; null when it cannot be
// made. A PNG's bands move its one pass on: they are cut one at a time.
QImage partOf(const StripSource& strip, const DecodeRequest& part) {
  return platform::paintReady(cutPartOf(strip, part));
}

DecodeResult resultOf(const StripSource& strip, QImage image) {
  DecodeResult result;
  result.sourceSize = strip.source;
  result.failure = image.isNull() ? Failure::corrupt : Failure::none;
  result.image = std::move(image);
  return result;
}

// The work is handed to the pool from plain functions: GCC 12 miscompiles a lambda
// that captures a coroutine's by-value parameter.
QFuture<DecodeResult> decodeOnPool(QThreadPool* pool, ComicImageDecoder::SourceOpener opener, DecodeRequest request) {
  return platform::runInBackground(pool, kThreadName, [opener = std::move(opener), request = std::move(request)] {
    return ComicImageDecoder::decodeNow(request, opener);
  });
}

QFuture<StripSource> loadOnPool(QThreadPool* pool, ComicImageDecoder::SourceOpener opener, DecodeRequest strip,
                                bool withPreview) {
  return platform::runInBackground(pool, kThreadName,
                                   [opener = std::move(opener), strip = std::move(strip), withPreview] {
                                     return loadStrip(opener, strip, withPreview);
                                   });
}

// The copy of the strip shares its pixels and bytes; nothing is duplicated. Parts
// of a PNG's rows are cut one after another, in the order given, by one task.
std::vector<QFuture<QImage>> cutOnPool(QThreadPool* pool, const StripSource& loaded,
                                       const std::vector<DecodeRequest>& parts) {
  std::vector<QFuture<QImage>> work;
  if (!loaded.rows) {
    for (const DecodeRequest& part : parts)
      work.push_back(platform::runInBackground(pool, kThreadName, [loaded, part] { return partOf(loaded, part); }));
    return work;
  }
  std::vector<std::shared_ptr<QPromise<QImage>>> answers;
  for (size_t i = 0; i < parts.size(); ++i) {
    answers.push_back(std::make_shared<QPromise<QImage>>());
    answers.back()->start();
    work.push_back(answers.back()->future());
  }
  pool->start([loaded, parts, answers] {
    platform::becomeBackgroundThread(kThreadName);
    for (size_t i = 0; i < parts.size(); ++i) {
      answers[i]->addResult(partOf(loaded, parts[i]));
      answers[i]->finish();
    }
  });
  return work;
}

QFuture<QImage> previewOnPool(QThreadPool* pool, PngStripCursor::Opener reopen, bool unscramble, QSize target) {
  return platform::runInBackground(pool, kThreadName, [reopen = std::move(reopen), unscramble, target] {
    return platform::paintReady(previewOfRows(reopen, unscramble, target));
  });
}

bool isStripPart(const DecodeRequest& request) {
  if (request.preview) return true;
  // A band too large for one picture takes the whole-picture path, which scales it down.
  return request.band &&
         static_cast<qint64>(request.band->width()) * request.band->height() <= ComicImageDecoder::kMaxDecodedPixels;
}

}  // namespace

// The requests for one strip (one file at one width) that wait, and while they
// come the strip as it was read; at most one read or cut of it runs at a time.
struct ComicImageDecoder::StripSession {
  struct Waiter {
    DecodeRequest part;
    std::shared_ptr<QPromise<DecodeResult>> answer;
  };

  DecodeRequest strip;
  std::optional<StripSource> loaded;
  bool busy = false;
  // A PNG's preview pass runs beside the cuts of its bands.
  bool previewing = false;
  std::vector<Waiter> waiting;
  // Bands cut for those waiting whose neighbours have not been cut yet.
  std::vector<QRect> recent;
  quint64 lastAsked = 0;

  bool idle() const { return !busy && !previewing && waiting.empty(); }

  static void answer(const Waiter& waiter, const DecodeResult& result) {
    waiter.answer->addResult(result);
    waiter.answer->finish();
  }
};

std::unique_ptr<QIODevice> ComicImageDecoder::openFile(const QString& path) {
  auto file = std::make_unique<QFile>(path);
  if (!file->exists() || !file->open(QIODevice::ReadOnly)) return nullptr;
  return file;
}

ComicImageDecoder& ComicImageDecoder::instance() {
  static ComicImageDecoder* decoder = new ComicImageDecoder(QCoreApplication::instance());
  return *decoder;
}

ComicImageDecoder::ComicImageDecoder(QObject* parent) : QObject(parent), memory_(kMemoryCacheBytes) {
  pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

ComicImageDecoder::~ComicImageDecoder() {
  // Nobody is left to wait for: those waiting are told at once.
  DecodeResult gone;
  gone.failure = Failure::notFound;
  for (const auto& [key, session] : strips_)
    for (const StripSession::Waiter& waiter : session->waiting) StripSession::answer(waiter, gone);
  strips_.clear();
}

std::optional<QImage> ComicImageDecoder::cached(const DecodeRequest& request) const {
  if (const QImage* image = memory_.object(request.cacheKey())) return *image;
  return std::nullopt;
}

void ComicImageDecoder::forget(const QString& path) {
  const QString prefix = path + QLatin1Char('|');
  for (const QString& key : memory_.keys())
    if (key.startsWith(prefix)) memory_.remove(key);
  std::erase_if(strips_, [&](const auto& entry) { return entry.second->strip.path == path && entry.second->idle(); });
}

QCoro::Task<DecodeResult> ComicImageDecoder::run(DecodeRequest request) {
  if (auto image = cached(request)) {
    DecodeResult hit;
    hit.image = std::move(*image);
    co_return hit;
  }
  if (isStripPart(request)) {
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    QCoro::Task<DecodeResult> part = fromStrip(request);
    DecodeResult result = co_await std::move(part);
    co_return result;
  }
  const QString key = request.cacheKey();
  QFuture<DecodeResult> work = decodeOnPool(&pool_, opener_, request);
  DecodeResult result = co_await work;
  if (result.ok()) memory_.insert(key, new QImage(result.image), std::max<qsizetype>(1, result.image.sizeInBytes()));
  co_return result;
}

QCoro::Task<DecodeResult> ComicImageDecoder::fromStrip(DecodeRequest request) {
  const QString key = request.stripKey();
  std::shared_ptr<StripSession>& session = strips_[key];
  if (!session) {
    session = std::make_shared<StripSession>();
    session->strip = DecodeRequest{request.path, request.unscramble, request.targetWidth, std::nullopt, false};
  }
  session->lastAsked = ++asked_;
  auto answer = std::make_shared<QPromise<DecodeResult>>();
  answer->start();
  QFuture<DecodeResult> answered = answer->future();
  session->waiting.push_back({request, answer});
  advance(key);
  DecodeResult result = co_await answered;
  co_return result;
}

void ComicImageDecoder::advance(const QString& stripKey) {
  const auto found = strips_.find(stripKey);
  if (found == strips_.end()) return;
  StripSession& session = *found->second;
  if (session.busy) return;
  if (!session.loaded) {
    if (session.waiting.empty()) {
      strips_.erase(found);
      return;
    }
    const bool withPreview = std::any_of(session.waiting.begin(), session.waiting.end(),
                                         [](const StripSession::Waiter& w) { return w.part.preview; });
    load(stripKey, session.strip, withPreview);
    return;
  }
  const bool rows = session.loaded->rows != nullptr;
  if (rows && !session.previewing &&
      std::any_of(session.waiting.begin(), session.waiting.end(),
                  [](const StripSession::Waiter& w) { return w.part.preview; }))
    passPreview(stripKey);
  std::vector<DecodeRequest> parts;
  const auto asked = [&](const DecodeRequest& part) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const DecodeRequest& p) { return p.cacheKey() == part.cacheKey(); });
  };
  if (!session.waiting.empty()) {
    for (const StripSession::Waiter& waiter : session.waiting) {
      if (asked(waiter.part) || (rows && waiter.part.preview)) continue;
      parts.push_back(waiter.part);
      if (waiter.part.band && (rows || !session.loaded->decoded.isNull())) session.recent.push_back(*waiter.part.band);
    }
    // Only the preview is awaited: its own pass answers it.
    if (parts.empty()) return;
    cut(stripKey, std::move(parts));
    return;
  }
  // Nobody waits, and the strip is decoded: the neighbours of what was asked cost
  // a scaling each now, where scrolling on would cost another decode later.
  int step = 0;
  for (const QRect& band : session.recent) step = std::max(step, band.height());
  const QRect whole(QPoint(0, 0), session.loaded->target);
  for (const QRect& band : session.recent)
    for (int k = 1; k <= kNeighbourBands; ++k)
      for (const int side : {-1, 1}) {
        DecodeRequest neighbour = session.strip;
        neighbour.band = QRect(band.x(), band.top() + side * k * step, band.width(), step).intersected(whole);
        if (neighbour.band->isEmpty() || memory_.contains(neighbour.cacheKey()) || asked(neighbour)) continue;
        // A PNG's pass is not started again for a neighbour: only rows kept or still ahead.
        if (rows && !session.loaded->rows->reachable(*neighbour.band)) continue;
        parts.push_back(neighbour);
      }
  session.recent.clear();
  if (!parts.empty()) {
    cut(stripKey, std::move(parts));
    return;
  }
  if (session.previewing) return;
  if (rows) {
    // Where its pass stopped is worth keeping: the next band below costs only its own rows.
    keepIdle();
    return;
  }
  // Nothing more is asked of it: the decoded strip is let go.
  strips_.erase(found);
}

void ComicImageDecoder::keepIdle() {
  std::vector<std::pair<quint64, QString>> idle;
  for (const auto& [key, session] : strips_)
    if (session->idle() && session->loaded && session->loaded->rows) idle.emplace_back(session->lastAsked, key);
  if (int(idle.size()) <= kKeptPasses) return;
  std::sort(idle.begin(), idle.end());
  for (size_t i = 0; i + kKeptPasses < idle.size(); ++i) strips_.erase(idle[i].second);
}

QCoro::Task<> ComicImageDecoder::load(QString stripKey, DecodeRequest strip, bool withPreview) {
  QPointer<ComicImageDecoder> self = this;
  const std::shared_ptr<StripSession> session = strips_.at(stripKey);
  session->busy = true;
  QFuture<StripSource> work = loadOnPool(&pool_, opener_, strip, withPreview);
  StripSource loaded = co_await work;
  if (!self) co_return;
  session->busy = false;
  if (loaded.failure != Failure::none) {
    DecodeResult failed;
    failed.failure = loaded.failure;
    failed.sourceSize = loaded.source;
    for (const StripSession::Waiter& waiter : session->waiting) StripSession::answer(waiter, failed);
    session->waiting.clear();
    advance(stripKey);
    co_return;
  }
  if (!loaded.preview.isNull()) {
    DecodeRequest preview = strip;
    preview.preview = true;
    memory_.insert(preview.cacheKey(), new QImage(loaded.preview),
                   std::max<qsizetype>(1, loaded.preview.sizeInBytes()));
    const DecodeResult shown = resultOf(loaded, loaded.preview);
    std::erase_if(session->waiting, [&](const StripSession::Waiter& waiter) {
      if (!waiter.part.preview) return false;
      StripSession::answer(waiter, shown);
      return true;
    });
    loaded.preview = QImage();
  }
  session->loaded = std::move(loaded);
  advance(stripKey);
}

QCoro::Task<> ComicImageDecoder::cut(QString stripKey, std::vector<DecodeRequest> parts) {
  QPointer<ComicImageDecoder> self = this;
  const std::shared_ptr<StripSession> session = strips_.at(stripKey);
  session->busy = true;
  // A PNG's pass goes down the strip: its parts in the order of their rows.
  if (session->loaded->rows)
    std::stable_sort(parts.begin(), parts.end(), [](const DecodeRequest& a, const DecodeRequest& b) {
      return a.band.value_or(QRect()).top() < b.band.value_or(QRect()).top();
    });
  // Side by side on the pool (or one after another for a PNG); each is handed out as soon as it is made.
  std::vector<QFuture<QImage>> work = cutOnPool(&pool_, *session->loaded, parts);
  for (size_t i = 0; i < parts.size(); ++i) {
    const QImage image = co_await work[i];
    if (!self) co_return;
    const QString key = parts[i].cacheKey();
    if (!image.isNull()) memory_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    const DecodeResult result = resultOf(*session->loaded, image);
    std::erase_if(session->waiting, [&](const StripSession::Waiter& waiter) {
      if (waiter.part.cacheKey() != key) return false;
      StripSession::answer(waiter, result);
      return true;
    });
  }
  session->busy = false;
  advance(stripKey);
}

QCoro::Task<> ComicImageDecoder::passPreview(QString stripKey) {
  QPointer<ComicImageDecoder> self = this;
  const std::shared_ptr<StripSession> session = strips_.at(stripKey);
  session->previewing = true;
  QFuture<QImage> work =
      previewOnPool(&pool_, session->loaded->reopen, session->strip.unscramble, session->loaded->target);
  const QImage image = co_await work;
  if (!self) co_return;
  session->previewing = false;
  DecodeRequest preview = session->strip;
  preview.preview = true;
  if (!image.isNull())
    memory_.insert(preview.cacheKey(), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
  const DecodeResult result = resultOf(*session->loaded, image);
  std::erase_if(session->waiting, [&](const StripSession::Waiter& waiter) {
    if (!waiter.part.preview) return false;
    StripSession::answer(waiter, result);
    return true;
  });
  advance(stripKey);
}

QSize ComicImageDecoder::sourceSizeOf(const QString& path) {
  QImageReader reader(path);
  return reader.size();
}

DecodeResult ComicImageDecoder::decodeNow(const DecodeRequest& request, const SourceOpener& opener) {
  if (isStripPart(request)) {
    DecodeRequest strip = request;
    strip.band.reset();
    strip.preview = false;
    const StripSource loaded = loadStrip(opener, strip, request.preview);
    if (loaded.failure != Failure::none) {
      DecodeResult failed;
      failed.failure = loaded.failure;
      failed.sourceSize = loaded.source;
      return failed;
    }
    return resultOf(loaded, partOf(loaded, request));
  }
  DecodeResult result;
  std::unique_ptr<QIODevice> device = opener(request.path);
  if (!device) {
    result.failure = Failure::notFound;
    return result;
  }
  if (request.unscramble) {
    // A scrambled file is undone in memory; the file on disk stays as it is.
    QByteArray bytes = device->readAll();
    TransportUnscrambler::applyWhole(bytes);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    device = std::move(buffer);
  }
  QImageReader reader(device.get());
  reader.setAutoTransform(true);
  const QSize source = reader.size();
  result.sourceSize = source;
  result.failure = headerFailure(source);
  if (result.failure != Failure::none) return result;
  QSize target = shownSizeOf(source, request.targetWidth);
  QRect clip(QPoint(0, 0), target);
  if (request.band) clip = clip.intersected(*request.band);
  if (clip.isEmpty()) {
    result.failure = Failure::corrupt;
    return result;
  }
  if (static_cast<qint64>(clip.width()) * clip.height() > kMaxDecodedPixels) {
    // Too many pixels for one picture even at the shown size: a smaller one, drawn scaled up.
    const double f = std::sqrt(double(kMaxDecodedPixels) / (double(clip.width()) * clip.height()));
    target = QSize(std::max(1, int(target.width() * f)), std::max(1, int(target.height() * f)));
    clip = QRect(int(clip.x() * f), int(clip.y() * f), std::max(1, int(clip.width() * f)),
                 std::max(1, int(clip.height() * f)));
  }
  if (target != source) reader.setScaledSize(target);
  if (clip != QRect(QPoint(0, 0), target)) reader.setScaledClipRect(clip);
  QImage image = reader.read();
  if (image.isNull()) {
    result.failure = Failure::corrupt;
    return result;
  }
  result.image = platform::paintReady(std::move(image));
  return result;
}
