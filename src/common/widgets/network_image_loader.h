#pragma once
// Pictures fetched over HTTP for the views (covers, banners, header images),
// decoded and kept in memory so that a list scrolled back or a page opened again
// shows them at once. One request per address at a time: later askers wait for it.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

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
  // next call tries again.
  QCoro::Task<std::optional<QImage>> load(QString url);
  // The same for a view that will not want the picture once it is gone: when every
  // owner waiting for an address has gone (and nobody else waits), its fetch ends.
  QCoro::Task<std::optional<QImage>> load(QString url, const QObject* owner);
  // A picture fetched before, without waiting.
  std::optional<QImage> cached(const QString& url) const;
  void clear();
  // No fetch is under way.
  bool isIdle() const { return inFlight_.isEmpty(); }

 signals:
  // A fetch of `url` ended, with or without a picture.
  void fetched(const QString& url);

 private:
  QCoro::Task<std::optional<QImage>> fetch(QString url);
  void ownerGone(const QString& url);

  QNetworkAccessManager* manager_;
  // The fetch under way for each address; later askers wait for its future.
  QHash<QString, std::shared_ptr<QPromise<std::optional<QImage>>>> flights_;
  QCache<QString, QImage> memory_;
  QSet<QString> inFlight_;
  // Of each fetch under way: its request, the owners still waiting, and whether anyone
  // without an owner waits too (then it always runs to its end).
  QHash<QString, QPointer<QNetworkReply>> replies_;
  QHash<QString, int> owners_;
  QSet<QString> unowned_;
};
