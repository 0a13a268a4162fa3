#pragma once
// Pictures fetched over HTTP for the views (covers, banners, header images),
// decoded off the interface thread and kept in memory so that a list scrolled back
// or a page opened again shows them at once. A view that names the size it shows a
// picture at (in device pixels) gets it decoded at that size, not at the file's:
// each size of an address is kept apart. One request per address and size at a
// time: later askers wait for it.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include "common/widgets/picture_fetcher.h"

#include <memory>
#include <optional>
#include <vector>

// A picture named by where it comes from and the scale it is drawn at, as views
// pass pictures around (the banner shown behind the home app bar).
struct NetworkImageRef {
  QString url;
  double scale = 1.0;
  bool operator==(const NetworkImageRef&) const = default;
};
size_t qHash(const NetworkImageRef& image, size_t seed = 0);

class NetworkImageLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kTimeoutMs = 15000;
  static constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;
  // The fetched files kept on disk, and the largest decoded picture accepted.
  static constexpr qint64 kDiskCacheBytes = 200 * 1024 * 1024;
  static constexpr int kAllocationLimitMb = 128;

  // The loader every view uses.
  static NetworkImageLoader& instance();

  explicit NetworkImageLoader(QObject* parent = nullptr);
  // Ends the fetches still out, so that nobody waits on them for ever.
  ~NetworkImageLoader() override;

  // The picture at an http or https address; none when the address is of another
  // kind, or the picture cannot be fetched or decoded. Failures are not kept: the
  // next call tries again. With a `pixels` size the picture is decoded for a box of
  // that many device pixels (see decodedSize); without one, at its own size.
  QCoro::Task<std::optional<QImage>> load(QString url, QSize pixels = QSize());
  // The same for a view that will not want the picture once it is gone: when every
  // owner waiting for an address and size has gone (and nobody else waits), its fetch ends.
  QCoro::Task<std::optional<QImage>> load(QString url, const QObject* owner);
  QCoro::Task<std::optional<QImage>> load(QString url, QSize pixels, const QObject* owner);
  // A picture fetched before, without waiting: the one decoded for `pixels`, else any
  // decode of the address in memory that has at least the pixels that size needs.
  std::optional<QImage> cached(const QString& url, QSize pixels = QSize()) const;
  // The size a picture of `source` pixels is decoded at for a box of `box` pixels:
  // the smallest of its own shape that covers the box, never above its own size.
  static QSize decodedSize(QSize source, QSize box);
  // The device pixels of a box of `logical` size drawn at `devicePixelRatio`.
  static QSize pixelsFor(const QSizeF& logical, qreal devicePixelRatio);
  void clear();
  // No fetch is under way.
  bool isIdle() const { return fetchIds_.isEmpty(); }

  // What one decode gives: the picture and the size of the file's own picture.
  using Decoded = PictureFetcher::Decoded;
  // Decodes `bytes` as the loader does on its pool thread, for a box of `pixels`.
  static std::optional<Decoded> decode(const QByteArray& bytes, QSize pixels);
  // The bytes of the decoded pictures kept in memory (at most kCacheBytes).
  qsizetype cachedBytes() const { return memory_.totalCost(); }

 signals:
  // A fetch of `url` ended, with or without a picture.
  void fetched(const QString& url);

 private:
  QCoro::Task<std::optional<QImage>> loadFor(QString url, QSize pixels, const QObject* owner);
  void keep(const QString& url, QSize pixels, const Decoded& decoded);
  void ownerGone(const QString& key);

  std::unique_ptr<PictureFetcher> fetcher_;
  quint64 lastFetch_ = 0;
  // The fetch under way for each address and size; later askers wait for its future.
  QHash<QString, std::shared_ptr<QPromise<std::optional<QImage>>>> flights_;
  // Decoded pictures by address and size.
  QCache<QString, QImage> memory_;
  // The sizes each address was decoded for (some may have left the memory since), and
  // the picture's own size: what lets one decode stand in for another size.
  QHash<QString, QList<QSize>> sizesOf_;
  QHash<QString, QSize> sourceOf_;
  // Of each fetch under way (by address and size): its fetch's id, the owners still
  // waiting, and whether anyone without an owner waits too (then it runs to its end).
  QHash<QString, quint64> fetchIds_;
  QHash<QString, int> owners_;
  QSet<QString> unowned_;
};
