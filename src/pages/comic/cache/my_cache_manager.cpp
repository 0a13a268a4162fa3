/*
 * Answers a request on one FileStream from two sources: the stored file goes out first, and a
 * download follows when there is none or it has expired. The download's subject may be shared by
 * several streams, so its events are forwarded to each stream and filtered by whether that stream
 * had a stored file. The set of keys answered during the current opening lets an expired record
 * pass as fresh.
 */
#include "pages/comic/cache/my_cache_manager.h"

#include "pages/comic/cache/cache_store.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/logger.h"

#include <QCoreApplication>
#include <QPointer>

MyCacheManager::MyCacheManager(const QString& folder, QObject* parent, int maxObjects, qint64 stalePeriodMs)
    : QObject(parent),
      store_(new CacheStore(folder, maxObjects, stalePeriodMs, this)),
      webHelper_(new MyWebHelper(store_, this)) {}

void MyCacheManager::removeFile(const QString& key) {
  answeredThisOpening_.remove(key);
  store_->removeFile(key);
}

quint64 MyCacheManager::beginOpening() {
  answeredThisOpening_.clear();
  // Numbers start at 1, which leaves 0 free to mean that nothing is open.
  opening_ = ++lastOpening_;
  return opening_;
}

void MyCacheManager::endOpening(quint64 opening) {
  // If opening 2 began before opening 1 ended, endOpening(1) finds 2 here and leaves the newer
  // opening's keys alone.
  if (opening != opening_) return;
  answeredThisOpening_.clear();
  opening_ = 0;
}

FileStream* MyCacheManager::getFileStream(const QString& url, const QString& givenKey, const CacheHeaders& headers) {
  const QString key = givenKey.isEmpty() ? url : givenKey;
  auto* stream = new FileStream(this);
  const std::optional<CacheRecord> cached = store_->retrieve(key);
  const bool hadFile = cached.has_value();
  if (cached) {
    stream->addFile(CachedFileInfo{store_->pathOf(cached->relativePath), cached->url, cached->validTillMs, false});
  }
  // A record answered with "no-cache" expires at the moment of its answer, yet while its key is in
  // the set the stream closes here without a download.
  if (cached && (cached->validTillMs >= platform::Clock::nowMs() || answeredThisOpening_.contains(key))) {
    stream->close();
    return stream;
  }

  DownloadSubject* subject = webHelper_->downloadFile(url, key, headers);
  QPointer<MyCacheManager> self = this;
  // The stream is the context object of these connections, so they vanish with it while the shared
  // download runs on.
  connect(subject, &DownloadSubject::progress, stream, [stream, hadFile](const DownloadProgress& p) {
    if (!hadFile) stream->addProgress(p);
  });
  connect(subject, &DownloadSubject::file, stream, [stream](const CachedFileInfo& f) { stream->addFile(f); });
  // Kept also when the asking view has gone.
  connect(subject, &DownloadSubject::file, this, [this, key](const CachedFileInfo& f) {
    // The manager is the context here, so the key is noted even if the stream has been deleted.
    if (f.fromNetwork && opening_ != 0) answeredThisOpening_.insert(key);
  });
  connect(subject, &DownloadSubject::failed, stream, [this, stream, hadFile, key, url](const CacheFailure& e) {
    logger().error(QStringLiteral("CacheManager: Failed to download file from ") + url +
                   QStringLiteral(" with error:\n") + e.message);
    if (!hadFile) {
      // Having had a stored file, the listener hears only of a 404; other failures are just logged
      // and the file it was given stays in use.
      stream->addError(e);
    } else if (e.isStatus(404)) {
      removeFile(key);
      stream->addError(e);
    }
  });
  connect(subject, &DownloadSubject::closed, stream, [stream] { stream->close(); });
  // A request that joins a download under way gets its latest event first.
  std::visit(
      [&](const auto& event) {
        using T = std::decay_t<decltype(event)>;
        // The connections above carry only what comes later, so a stream that joins late is given
        // the last progress or file by hand.
        if constexpr (std::is_same_v<T, DownloadProgress>) {
          if (!hadFile) stream->addProgress(event);
        } else if constexpr (std::is_same_v<T, CachedFileInfo>) {
          stream->addFile(event);
        }
      },
      subject->latest());
  return stream;
}

MyCacheManager& CustomCacheManager::myInstance() {
  // The application object owns the manager and deletes it; the QPointer then turns null instead
  // of dangling, and a later call builds a new one.
  static QPointer<MyCacheManager> instance;
  if (!instance) {
    instance = new MyCacheManager(FileUtils::tempDirectory() + QLatin1Char('/') + QLatin1String(kKey),
                                  QCoreApplication::instance());
  }
  return *instance;
}
