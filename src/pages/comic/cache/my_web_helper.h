#pragma once
// The comic image cache's downloader: at most ten downloads at once through our
// own first-in, first-out queue, one download per key shared by every request
// for it, bodies unscrambled as they stream into a temporary file (on a writing
// thread of its own) that becomes the cached file once its length is checked.

#include "pages/comic/cache/cache_record.h"
#include "pages/comic/cache/file_stream.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <array>
#include <deque>
#include <variant>

class CacheStore;
class QNetworkAccessManager;
class QNetworkReply;

using CacheHeaders = QMap<QString, QString>;

// The events of one download, kept so that a request that comes late gets the
// latest one first.
class DownloadSubject : public FileEvents {
  Q_OBJECT

 public:
  using Event = std::variant<std::monostate, DownloadProgress, CachedFileInfo, CacheFailure>;

  explicit DownloadSubject(QObject* parent = nullptr) : FileEvents(parent) {}
  const Event& latest() const { return latest_; }

  void addProgress(const DownloadProgress& p);
  void addFile(const CachedFileInfo& f);
  void addError(const CacheFailure& e);
  void close();

 private:
  Event latest_;
};

class MyWebHelper : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxRunning = 10;
  static constexpr qint64 kStallTimeoutMs = 20000;  // no byte for this long ends a download

  MyWebHelper(CacheStore* store, QObject* parent = nullptr);

  // The download of `key`, started now or queued, or the one already under way.
  DownloadSubject* downloadFile(const QString& url, const QString& key, const CacheHeaders& headers);

  int running() const { return running_; }
  int waiting() const { return static_cast<int>(queue_.size()); }
  // The most downloads that ran at once.
  int mostRunning() const { return mostRunning_; }

 private:
  struct Waiting {
    QString url, key;
    CacheHeaders headers;
  };

  QCoro::Task<> downloadOrAddToQueue(Waiting job);
  void checkQueue();
  QCoro::Task<> updateFile(Waiting job, DownloadSubject* subject);
  QNetworkAccessManager* pickManager();

  CacheStore* store_;
  // Qt opens at most six connections per host and client: two clients give ten.
  std::array<QNetworkAccessManager*, 2> managers_{};
  std::array<int, 2> busy_{};
  QHash<QString, DownloadSubject*> subjects_;
  int running_ = 0;
  int mostRunning_ = 0;
  std::deque<Waiting> queue_;
  // Writes and unscrambles bodies off the interface thread; last, so that it
  // is joined before the rest goes.
  QThreadPool writers_;
};

// The file name extension of an image content type ("image/png" -> ".png"),
// from a fixed table; ".file" for anything else.
QString extensionOfContentType(const QString& contentType);

// Until when an answer may be used without asking again, from its
// "Cache-Control" and "Expires" headers: max-age, then Expires, else 7 days;
// "no-cache" and "no-store" make it stale at once.
qint64 validTillFromHeaders(const QByteArray& cacheControl, const QByteArray& expires, qint64 nowMs);
