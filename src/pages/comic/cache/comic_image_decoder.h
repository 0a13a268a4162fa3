#pragma once
// Decodes comic page images off the interface thread, at the pixel size they
// are shown at, under a pixel budget: a file whose header declares more pixels
// than any page needs is refused before anything is allocated for it. A tall
// strip comes as a small preview of all of it and then in bands; the bands and
// the preview asked for while a strip is being read come from one read of its
// file (a JPEG decodes only the rows of each band; a PNG is read row by row in
// one pass down the strip that stays where it stopped, its preview from a pass of
// its own; other formats decode once and are cut). Decoded pictures are kept in
// a memory cache bounded in bytes.

#include <QCache>
#include <QIODevice>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct DecodeRequest {
  QString path;
  bool unscramble = false;  // the file holds the transport form (a downloaded encType 1 file)
  int targetWidth = 0;      // device pixels; 0 keeps the natural width
  // Only these rows of the scaled picture (a band of a tall strip); none for all of it.
  std::optional<QRect> band;
  // A small picture of all of it, shown where a strip's bands have not come yet.
  bool preview = false;

  QString cacheKey() const;
  // The strip that a band or preview belongs to: the same file at the same width.
  QString stripKey() const;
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
  // A strip's preview has at most this many pixels (4 MB), however tall the strip.
  static constexpr qint64 kPreviewPixels = 1'000'000;
  // Bands cut on each side of those asked for, once nobody waits, while a decoded
  // strip is still at hand: scrolling on then does not decode the strip again at once.
  static constexpr int kNeighbourBands = 3;
  // PNG strips whose passes stay where they stopped while nothing is asked of them.
  static constexpr int kKeptPasses = 3;

  // Opens a file for reading; none when it cannot be read.
  using SourceOpener = std::function<std::unique_ptr<QIODevice>(const QString& path)>;
  static std::unique_ptr<QIODevice> openFile(const QString& path);

  static ComicImageDecoder& instance();
  explicit ComicImageDecoder(QObject* parent = nullptr);
  ~ComicImageDecoder() override;

  // On the decoding threads; the memory cache first.
  QCoro::Task<DecodeResult> decode(const DecodeRequest& request) { return run(request); }
  // A picture decoded before, without waiting.
  std::optional<QImage> cached(const DecodeRequest& request) const;
  void forget(const QString& path);
  void clear() { memory_.clear(); }
  qsizetype cachedBytes() const { return memory_.totalCost(); }
  // Where the files are read from (tests count the reads).
  void setSourceOpener(SourceOpener opener) { opener_ = std::move(opener); }

  // The work itself, on whatever thread calls it.
  static DecodeResult decodeNow(const DecodeRequest& request, const SourceOpener& opener = openFile);
  // The header's size without decoding; invalid when unreadable.
  static QSize sourceSizeOf(const QString& path);

 private:
  struct StripSession;

  // Takes a copy: a braced temporary passed straight to a coroutine is destroyed twice by GCC 12.
  QCoro::Task<DecodeResult> run(DecodeRequest request);
  QCoro::Task<DecodeResult> fromStrip(DecodeRequest request);
  // Moves a strip's session on: reads the file, cuts the bands waiting, or ends it.
  void advance(const QString& stripKey);
  QCoro::Task<> load(QString stripKey, DecodeRequest strip, bool withPreview);
  QCoro::Task<> cut(QString stripKey, std::vector<DecodeRequest> parts);
  QCoro::Task<> passPreview(QString stripKey);
  // Lets go of the PNG passes asked of least recently beyond the few kept.
  void keepIdle();

  QThreadPool pool_;
  QCache<QString, QImage> memory_;
  SourceOpener opener_ = openFile;
  std::map<QString, std::shared_ptr<StripSession>> strips_;
  quint64 asked_ = 0;
};
