/*
 * Takes a body's chunks on the caller's thread and queues a pool task for each, which appends it
 * to a ".part" file; a closing task then checks the length and renames the file. Tasks hold the
 * shared State rather than the writer, so queued work still runs after the writer is gone. Once an
 * append fails, later chunks are skipped and the closing task reports the first error. After
 * finish() or discard(), write() queues nothing more.
 */
#include "pages/comic/cache/cache_file_writer.h"

#include "pages/comic/cache/transport_unscrambler.h"

#include <QFile>
#include <QPromise>
#include <QThreadPool>

#include <atomic>

struct CacheFileWriter::State {
  using Outcome = CacheFileWriter::Outcome;

  QString finalPath;
  QString partPath;
  std::optional<TransportUnscrambler> unscrambler;
  // Made, used and closed on the writing thread only.
  std::unique_ptr<QFile> file;
  qint64 written = 0;
  // Set once, before `failed` becomes true, and not changed after.
  QString error;
  // Stored with release and read with acquire, so a thread that sees true also sees the finished
  // `error`.
  std::atomic<bool> failed{false};

  void fail(const QString& why) {
    if (failed.load(std::memory_order_relaxed)) return;
    error = why;
    failed.store(true, std::memory_order_release);
  }

  void append(QByteArray& chunk) {
    if (failed.load(std::memory_order_acquire)) return;
    if (!file) {
      file = std::make_unique<QFile>(partPath);
      // Truncate clears what an earlier run left under the same name.
      if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Could not write the cache file: ") + file->errorString());
        return;
      }
    }
    // The chunk is ours alone: changed in place, no copy.
    if (unscrambler) unscrambler->apply(chunk);
    if (file->write(chunk) != chunk.size()) {
      fail(QStringLiteral("Could not write the cache file: ") + file->errorString());
      return;
    }
    written += chunk.size();
  }

  // After the last chunk: names the file when it is whole.
  Outcome close(std::optional<qint64> expectedLength) {
    Outcome outcome;
    outcome.length = written;
    if (!failed.load(std::memory_order_acquire) && !file) {
      // An empty body: still a file of its own.
      QByteArray nothing;
      append(nothing);
    }
    // Also catches an open that failed just above for an empty body.
    if (failed.load(std::memory_order_acquire)) {
      outcome.message = error;
      drop();
      return outcome;
    }
    file->close();
    const bool flushed = file->error() == QFileDevice::NoError;
    file.reset();
    if (!flushed) {
      outcome.message = QStringLiteral("Could not write the cache file");
      QFile::remove(partPath);
      return outcome;
    }
    // An answer cut short must not become a cached picture.
    if (expectedLength && written != *expectedLength) {
      // With 5000 bytes expected and 4096 written the file is dropped; a longer body is dropped
      // too, and without an expected length any length is stored.
      outcome.kind = Outcome::Kind::truncated;
      outcome.message = QStringLiteral("Connection closed while receiving data");
      QFile::remove(partPath);
      return outcome;
    }
    // QFile::rename() does not overwrite, so a former file of that name has to go first.
    QFile::remove(finalPath);
    if (!QFile::rename(partPath, finalPath)) {
      outcome.message = QStringLiteral("Could not store the cache file");
      QFile::remove(partPath);
      return outcome;
    }
    outcome.kind = Outcome::Kind::stored;
    return outcome;
  }

  void drop() {
    if (file) file->close();
    file.reset();
    QFile::remove(partPath);
  }
};

CacheFileWriter::CacheFileWriter(QThreadPool& pool, QString finalPath, bool unscramble)
    : pool_(&pool), state_(std::make_shared<State>()) {
  // Built before the next line moves `finalPath` away.
  state_->partPath = finalPath + QStringLiteral(".part");
  state_->finalPath = std::move(finalPath);
  if (unscramble) state_->unscrambler.emplace();
}

CacheFileWriter::~CacheFileWriter() {
  if (!done_) discard();
}

bool CacheFileWriter::failed() const { return state_->failed.load(std::memory_order_acquire); }

QString CacheFileWriter::errorString() const { return failed() ? state_->error : QString(); }

bool CacheFileWriter::write(QByteArray chunk) {
  // True means queued, not written: an append that fails later shows in a later write() or in the
  // outcome of finish().
  if (done_ || failed() || !pool_) return false;
  if (chunk.isEmpty()) return true;
  received_ += chunk.size();
  pool_->start([state = state_, chunk = std::move(chunk)]() mutable { state->append(chunk); });
  return true;
}

void CacheFileWriter::discard() {
  // After finish() this does nothing, so the destructor cannot remove a file that the closing task
  // is storing.
  if (done_) return;
  done_ = true;
  if (pool_) pool_->start([state = state_] { state->drop(); });
}

QFuture<CacheFileWriter::Outcome> CacheFileWriter::finish(std::optional<qint64> expectedLength) {
  done_ = true;
  auto promise = std::make_shared<QPromise<Outcome>>();
  QFuture<Outcome> future = promise->future();
  promise->start();
  // Without a pool the future is answered here, else its waiter would hang.
  if (!pool_) {
    promise->addResult(Outcome{Outcome::Kind::failed, QStringLiteral("The cache is closing"), 0});
    promise->finish();
    return future;
  }
  // A plain task, not a concurrent run: a waiting thread could take that one out of turn.
  pool_->start([state = state_, expectedLength, promise] {
    promise->addResult(state->close(expectedLength));
    promise->finish();
  });
  return future;
}
