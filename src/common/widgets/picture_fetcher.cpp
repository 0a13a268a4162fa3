/*
 * Turns a URL into a decoded picture across three threads. fetch() makes a promise and queues
 * start() on the worker's thread, where the request runs; the finished handler there hands the
 * bytes to the decoder pool, and the decode fulfils the promise. Failures, timeouts and aborts all
 * end in that same finished handler, which answers with nullopt. The two classes share no lock:
 * after construction the worker's state is touched only through calls queued to its thread.
 */
#include "common/widgets/picture_fetcher.h"

#include "platform/background_work.h"
#include "platform/clock.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <memory>

using Promise = std::shared_ptr<QPromise<std::optional<PictureFetcher::Decoded>>>;

// Lives on the fetcher's thread: everything it touches is made and used there.
class PictureFetchWorker : public QObject {
 public:
  PictureFetchWorker(QString diskCacheFolder, qint64 diskCacheBytes, qint64 timeoutMs, PictureFetcher::Decoder decoder,
                     QThreadPool* decoders)
      : decoders_(decoders),
        folder_(std::move(diskCacheFolder)),
        diskBytes_(diskCacheBytes),
        timeoutMs_(timeoutMs),
        decoder_(std::move(decoder)) {}

  // An id must not be reused while its request runs: replies_ holds one reply per id, so a second
  // insert would put the first out of abort()'s reach.
  void start(quint64 id, const QString& url, QSize pixels, const Promise& promise) {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager()->get(request);
    replies_.insert(id, reply);
    // A stalled host must not keep a placeholder spinning for ever.
    auto* timeout = new QTimer(reply);
    // Started once and not renewed by arriving data, so it limits the whole transfer and not just
    // a silence. As a child of the reply it goes when the reply does.
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout->start(platform::Clock::peerTimerMs(timeoutMs_));
    QObject::connect(reply, &QNetworkReply::finished, this, [this, id, reply, pixels, promise] {
      replies_.remove(id);
      QByteArray bytes;
      const bool ok = reply->error() == QNetworkReply::NoError;
      if (ok) bytes = reply->readAll();
      reply->deleteLater();
      if (!ok || bytes.isEmpty()) {
        promise->addResult(std::nullopt);
        promise->finish();
        return;
      }
      // Nobody waits for the pool's own future: the promise carries the picture.
      static_cast<void>(platform::runInBackground(decoders_, "picture decoder",
                                                  [decoder = decoder_, bytes = std::move(bytes), pixels, promise] {
                                                    // Runs on a pool thread, possibly beside other
                                                    // decodes, so the decoder must bear concurrent
                                                    // calls.
                                                    promise->addResult(decoder(bytes, pixels));
                                                    promise->finish();
                                                  }));
    });
  }

  void abort(quint64 id) {
    // An unknown id gives a null pointer and does nothing. A fetch already being decoded has left
    // replies_, so its decode runs on to the end.
    if (QPointer<QNetworkReply> reply = replies_.value(id); reply && reply->isRunning()) reply->abort();
  }

  // Before the thread ends: every answer still out ends now, without a picture.
  void close() {
    // A copy, since abort() can emit finished at once and its handler removes the entry from
    // replies_.
    const QList<QPointer<QNetworkReply>> replies = replies_.values();
    for (const QPointer<QNetworkReply>& reply : replies) {
      if (reply && reply->isRunning()) reply->abort();
    }
    delete manager_;
    manager_ = nullptr;
  }

 private:
  QNetworkAccessManager* manager() {
    // Made on the first request and not in the constructor, which runs on the creator's thread: a
    // network manager has to be used on the thread it belongs to.
    if (manager_) return manager_;
    manager_ = new QNetworkAccessManager(this);
    manager_->setProxy(QNetworkProxy::NoProxy);
    if (!folder_.isEmpty()) {
      auto* disk = new QNetworkDiskCache(manager_);
      disk->setCacheDirectory(folder_);
      disk->setMaximumCacheSize(diskBytes_);
      manager_->setCache(disk);
    }
    return manager_;
  }

  QThreadPool* const decoders_;
  const QString folder_;
  const qint64 diskBytes_;
  const qint64 timeoutMs_;
  const PictureFetcher::Decoder decoder_;
  QNetworkAccessManager* manager_ = nullptr;
  QHash<quint64, QPointer<QNetworkReply>> replies_;
};

PictureFetcher::PictureFetcher(QString diskCacheFolder, qint64 diskCacheBytes, qint64 timeoutMs, Decoder decoder)
    : decoders_(std::make_unique<QThreadPool>()),
      thread_(new QThread),
      worker_(new PictureFetchWorker(std::move(diskCacheFolder), diskCacheBytes, timeoutMs, std::move(decoder),
                                     decoders_.get())) {
  thread_->setObjectName(QStringLiteral("pictures"));
  // Works only because the worker has no parent; Qt refuses to move an object that has one.
  worker_->moveToThread(thread_);
  // Its replies and cache files are background work as much as the decoding.
  QMetaObject::invokeMethod(
      worker_, [] { platform::becomeBackgroundThread("pictures"); }, Qt::QueuedConnection);
  thread_->start();
}

PictureFetcher::~PictureFetcher() {
  // Blocks until close() has run, after the fetches queued before it. Destroying the fetcher on
  // its own worker thread would therefore deadlock.
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->close(); }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  // Deleted only once the thread has stopped, so no event can still reach the worker. The pool
  // goes last, as a member, and waits for its running decodes.
  delete worker_;
  delete thread_;
}

// The future is finished on the worker's thread after a failure and on a pool thread after a
// decode, never by the caller's own thread.
QFuture<std::optional<PictureFetcher::Decoded>> PictureFetcher::fetch(quint64 id, const QString& url, QSize pixels) {
  auto promise = std::make_shared<QPromise<std::optional<Decoded>>>();
  promise->start();
  QFuture<std::optional<Decoded>> future = promise->future();
  QMetaObject::invokeMethod(
      worker_, [worker = worker_, id, url, pixels, promise] { worker->start(id, url, pixels, promise); },
      Qt::QueuedConnection);
  return future;
}

void PictureFetcher::abort(quint64 id) {
  QMetaObject::invokeMethod(
      worker_, [worker = worker_, id] { worker->abort(id); }, Qt::QueuedConnection);
}
