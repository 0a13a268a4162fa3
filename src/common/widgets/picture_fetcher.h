#pragma once
// The network half of the picture loader: HTTP requests, their disk cache and the
// reading of answers run on a thread of their own, decoding on a pool of its own,
// both below the interface thread's priority, so that a list that scrolls never
// waits on a socket, a cache file or a decoder, nor for a core they hold.

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;
class QThreadPool;
class PictureFetchWorker;

class PictureFetcher {
 public:
  // What one fetch gives: the picture decoded for its box and the file's own size.
  struct Decoded {
    QImage image;
    QSize source;
  };
  using Decoder = std::function<std::optional<Decoded>(const QByteArray&, QSize)>;

  // `diskCacheFolder` empty: no disk cache. `timeoutMs` is of the application's clock.
  PictureFetcher(QString diskCacheFolder, qint64 diskCacheBytes, qint64 timeoutMs, Decoder decoder);
  // Ends the fetches still out (their futures end without a picture) and the thread.
  ~PictureFetcher();
  PictureFetcher(const PictureFetcher&) = delete;
  PictureFetcher& operator=(const PictureFetcher&) = delete;

  // Fetches `url` and decodes it for `pixels`; nothing on any failure. `id` names
  // the fetch for abort().
  QFuture<std::optional<Decoded>> fetch(quint64 id, const QString& url, QSize pixels);
  // Ends fetch `id` if it still waits for its answer.
  void abort(quint64 id);

 private:
  // Outlives the thread: decodes still running end before it goes.
  std::unique_ptr<QThreadPool> decoders_;
  QThread* thread_;
  PictureFetchWorker* worker_;
};
