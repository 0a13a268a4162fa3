#pragma once
// Decodes comic page images off the interface thread, at the pixel size they
// are shown at, under a pixel budget: a file whose header declares more pixels
// than any page needs is refused before anything is allocated for it. A tall
// strip can be decoded one band at a time (a JPEG only the rows of the band).
// Decoded pictures are kept in a memory cache bounded in bytes.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

struct DecodeRequest {
  QString path;
  bool unscramble = false;  // the file holds the transport form (a downloaded encType 1 file)
  int targetWidth = 0;      // device pixels; 0 keeps the natural width
  // Only these rows of the scaled picture (a band of a tall strip); none for all of it.
  std::optional<QRect> band;

  QString cacheKey() const;
};

struct DecodeResult {
  enum class Failure { none, notFound, corrupt, tooLarge };
  QImage image;
  QSize sourceSize;  // as the file's header declares it
  Failure failure = Failure::none;

  bool ok() const { return failure == Failure::none; }
};

class ComicImageDecoder : public QObject {
  Q_OBJECT

 public:
  // A header that declares more is refused (about 9000 x 9000).
  static constexpr qint64 kMaxSourcePixels = 80'000'000;
  // The most pixels one decoded picture may have; larger targets are scaled down.
  static constexpr qint64 kMaxDecodedPixels = 12'000'000;
  static constexpr qsizetype kMemoryCacheBytes = 64 * 1024 * 1024;

  static ComicImageDecoder& instance();
  explicit ComicImageDecoder(QObject* parent = nullptr);

  // On the decoding threads; the memory cache first.
  QCoro::Task<DecodeResult> decode(const DecodeRequest& request) { return run(request); }
  // A picture decoded before, without waiting.
  std::optional<QImage> cached(const DecodeRequest& request) const;
  void forget(const QString& path);
  void clear() { memory_.clear(); }
  qsizetype cachedBytes() const { return memory_.totalCost(); }

  // The work itself, on whatever thread calls it.
  static DecodeResult decodeNow(const DecodeRequest& request);
  // The header's size without decoding; invalid when unreadable.
  static QSize sourceSizeOf(const QString& path);

 private:
  // Takes a copy: a braced temporary passed straight to a coroutine is destroyed twice by GCC 12.
  QCoro::Task<DecodeResult> run(DecodeRequest request);

  QThreadPool pool_;
  QCache<QString, QImage> memory_;
};
