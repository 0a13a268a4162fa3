#pragma once
// Writes one downloaded body into the comic image cache off the interface
// thread: chunks are unscrambled (when asked) and appended on the writing
// thread in the order they came, under a temporary name that becomes the cache
// file only once the whole body is there, so no reader ever sees half a file.

#include <QByteArray>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <memory>
#include <optional>

class CacheFileWriter {
 public:
  struct Outcome {
    enum class Kind { stored, truncated, failed };
    Kind kind = Kind::failed;
    QString message;
    qint64 length = 0;
  };

  // `pool` must run one task at a time (a pool of one thread), which keeps the
  // chunks of every writer in order.
  CacheFileWriter(QThreadPool& pool, QString finalPath, bool unscramble);
  // Discards what was written unless finish() was called.
  ~CacheFileWriter();
  CacheFileWriter(const CacheFileWriter&) = delete;
  CacheFileWriter& operator=(const CacheFileWriter&) = delete;

  // Queues the next chunk; false once a write has failed (the download should stop).
  bool write(QByteArray chunk);
  bool failed() const;
  // Why the write failed; meaningful once failed() is true.
  QString errorString() const;
  // Bytes handed to write() so far.
  qint64 received() const { return received_; }

  // After the last chunk: the file is given its name when its length is
  // `expectedLength` (when known), else it is dropped.
  QFuture<Outcome> finish(std::optional<qint64> expectedLength);
  // Drops what was written.
  void discard();

 private:
  struct State;
  // Gone with its owner at exit: nothing more is queued then.
  QPointer<QThreadPool> pool_;
  std::shared_ptr<State> state_;
  qint64 received_ = 0;
  bool done_ = false;
};
