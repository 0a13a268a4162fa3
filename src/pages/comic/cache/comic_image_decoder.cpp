#include "pages/comic/cache/comic_image_decoder.h"

#include "pages/comic/cache/transport_unscrambler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <memory>

QString DecodeRequest::cacheKey() const {
  QString key =
      path + QLatin1Char('|') + QString::number(targetWidth) + QLatin1Char('|') + QLatin1Char(unscramble ? '1' : '0');
  if (band) key += QStringLiteral("|%1,%2,%3,%4").arg(band->x()).arg(band->y()).arg(band->width()).arg(band->height());
  return key;
}

ComicImageDecoder& ComicImageDecoder::instance() {
  static ComicImageDecoder* decoder = new ComicImageDecoder(QCoreApplication::instance());
  return *decoder;
}

ComicImageDecoder::ComicImageDecoder(QObject* parent) : QObject(parent), memory_(kMemoryCacheBytes) {
  pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

std::optional<QImage> ComicImageDecoder::cached(const DecodeRequest& request) const {
  if (const QImage* image = memory_.object(request.cacheKey())) return *image;
  return std::nullopt;
}

void ComicImageDecoder::forget(const QString& path) {
  const QString prefix = path + QLatin1Char('|');
  for (const QString& key : memory_.keys())
    if (key.startsWith(prefix)) memory_.remove(key);
}

QCoro::Task<DecodeResult> ComicImageDecoder::run(DecodeRequest request) {
  if (auto image = cached(request)) {
    DecodeResult hit;
    hit.image = std::move(*image);
    co_return hit;
  }
  const QString key = request.cacheKey();
  // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
  QFuture<DecodeResult> work = QtConcurrent::run(&pool_, [request] { return decodeNow(request); });
  DecodeResult result = co_await work;
  if (result.ok()) memory_.insert(key, new QImage(result.image), std::max<qsizetype>(1, result.image.sizeInBytes()));
  co_return result;
}

QSize ComicImageDecoder::sourceSizeOf(const QString& path) {
  QImageReader reader(path);
  return reader.size();
}

namespace {

// Formats whose reader decodes only the rows of a clip (JPEG): a band then costs
// about its share of the strip. Others decode the whole picture for any clip.
bool canClipWhileDecoding(QImageReader& reader) {
  return reader.supportsOption(QImageIOHandler::ClipRect) && reader.supportsOption(QImageIOHandler::ScaledSize) &&
         reader.transformation() == QImageIOHandler::TransformationNone;
}

// The rows `clip` of the picture scaled to `target`: the source rows behind them,
// widened to whole blocks of 8 so that the reader may decode at a reduced scale,
// are decoded and scaled, then cut to the band.
QImage decodeBandClipped(QImageReader& reader, QSize source, QSize target, QRect clip) {
  constexpr int kBlock = 8;
  const double sourceRowsPerRow = double(source.height()) / target.height();
  const int top = static_cast<int>(std::floor(clip.top() * sourceRowsPerRow)) / kBlock * kBlock;
  const int bottom =
      std::min(source.height(),
               (static_cast<int>(std::ceil((clip.bottom() + 1) * sourceRowsPerRow)) + kBlock - 1) / kBlock * kBlock);
  if (bottom <= top) return {};
  const int rows = std::max(1, static_cast<int>(std::lround((bottom - top) / sourceRowsPerRow)));
  reader.setClipRect(QRect(0, top, source.width(), bottom - top));
  reader.setScaledSize(QSize(target.width(), rows));
  QImage decoded = reader.read();
  if (decoded.isNull()) return {};
  const int offset = std::clamp(static_cast<int>(std::lround(clip.top() - top / sourceRowsPerRow)), 0,
                                std::max(0, decoded.height() - clip.height()));
  return decoded.copy(QRect(clip.x(), offset, clip.width(), std::min(clip.height(), decoded.height())));
}

}  // namespace

DecodeResult ComicImageDecoder::decodeNow(const DecodeRequest& request) {
  DecodeResult result;
  QFile file(request.path);
  if (!file.exists()) {
    result.failure = DecodeResult::Failure::notFound;
    return result;
  }
  // A scrambled file is undone in memory; the file on disk stays as it is.
  std::unique_ptr<QIODevice> device;
  if (request.unscramble) {
    if (!file.open(QIODevice::ReadOnly)) {
      result.failure = DecodeResult::Failure::notFound;
      return result;
    }
    QByteArray bytes = file.readAll();
    TransportUnscrambler::applyWhole(bytes);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    device = std::move(buffer);
  } else {
    auto plain = std::make_unique<QFile>(request.path);
    if (!plain->open(QIODevice::ReadOnly)) {
      result.failure = DecodeResult::Failure::notFound;
      return result;
    }
    device = std::move(plain);
  }
  QImageReader reader(device.get());
  reader.setAutoTransform(true);
  const QSize source = reader.size();
  result.sourceSize = source;
  if (!source.isValid() || source.isEmpty()) {
    result.failure = DecodeResult::Failure::corrupt;
    return result;
  }
  if (static_cast<qint64>(source.width()) * source.height() > kMaxSourcePixels) {
    result.failure = DecodeResult::Failure::tooLarge;
    return result;
  }
  QSize target = source;
  if (request.targetWidth > 0 && request.targetWidth < source.width()) {
    target = QSize(
        request.targetWidth,
        std::max(1, static_cast<int>(std::lround(double(source.height()) * request.targetWidth / source.width()))));
  }
  QRect clip(QPoint(0, 0), target);
  if (request.band) clip = clip.intersected(*request.band);
  if (clip.isEmpty()) {
    result.failure = DecodeResult::Failure::corrupt;
    return result;
  }
  if (request.band && canClipWhileDecoding(reader) &&
      static_cast<qint64>(clip.width()) * clip.height() <= kMaxDecodedPixels) {
    QImage band = decodeBandClipped(reader, source, target, clip);
    if (band.isNull()) {
      result.failure = DecodeResult::Failure::corrupt;
      return result;
    }
    result.image = std::move(band);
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
    result.failure = DecodeResult::Failure::corrupt;
    return result;
  }
  result.image = std::move(image);
  return result;
}
