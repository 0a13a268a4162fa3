/*
 * Brings one file on disk to its full length with a single GET and sorts the result into one
 * outcome. start() measures what is already there and asks for the rest, onHeaders() chooses
 * between rewriting and appending, onData() writes each piece, and onFinished() turns the state of
 * the GET into an outcome. Errors, cancellation and silence all end in finish(), which acts once
 * and emits finished().
 */
#include "pages/download/worker/file_transfer.h"

#include "platform/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "bytes 100-199/200" -> {100, 200}; "bytes */200" -> {-1, 200}.
std::pair<qint64, qint64> contentRange(const QByteArray& header) {
  static const QRegularExpression pattern(QStringLiteral(R"(^bytes\s+(\d+|\*)(?:-(\d+))?/(\d+|\*)$)"));
  const auto match = pattern.match(QString::fromLatin1(header).trimmed());
  if (!match.hasMatch()) return {-1, -1};
  const QString first = match.captured(1), whole = match.captured(3);
  return {first == QLatin1String("*") ? -1 : first.toLongLong(), whole == QLatin1String("*") ? -1 : whole.toLongLong()};
}

}  // namespace

FileTransfer::FileTransfer(HttpConnections* connections, QString url, QString path, std::optional<qint64> expectedSize,
                           QString userAgent, Progress progress, platform::Disk& disk, QObject* parent)
    : QObject(parent),
      connections_(connections),
      url_(std::move(url)),
      path_(std::move(path)),
      expectedSize_(expectedSize),
      userAgent_(std::move(userAgent)),
      progress_(std::move(progress)),
      disk_(disk) {
  idle_.setSingleShot(true);
  connect(&idle_, &QTimer::timeout, this, &FileTransfer::onIdle);
}

void FileTransfer::start() {
  const QFileInfo info(path_);
  if (!QDir().mkpath(info.absolutePath())) return finish(TransferOutcome::Kind::otherFailure, "cannot make folder");
  onDisk_ = info.exists() ? info.size() : 0;
  if (expectedSize_ && *expectedSize_ > 0 && onDisk_ > *expectedSize_) {
    // Longer than the service's file: not a prefix of it, so fetch it again from 0.
    QFile whole(path_);
    if (!whole.resize(0)) return finish(TransferOutcome::Kind::otherFailure, whole.errorString());
    onDisk_ = 0;
  }
  if (onDisk_ > 0) qInfo().noquote() << path_ + QStringLiteral(" 文件已存在，已下载：") << onDisk_ << "字节";

  // Bytes on disk must be the bytes sent: no transparent decompression.
  HttpGet::Headers headers{{"User-Agent", userAgent_.toUtf8()}, {"Accept-Encoding", "identity"}};
  // With 100 bytes on disk this asks for "bytes=100-", and the fitting answer is a 206 with "bytes
  // 100-199/200". If all 200 bytes are there, "bytes=200-" has nothing left to serve and
  // onFinished() settles the 416.
  if (onDisk_ > 0) headers.append({"Range", "bytes=" + QByteArray::number(onDisk_) + "-"});
  get_ = new HttpGet(connections_, QUrl(url_), std::move(headers), this);
  get_->onHead([this] { return onHeaders(); });
  get_->onBody([this](QByteArrayView bytes) { return onData(bytes); });
  connect(get_, &HttpGet::received, this, [this] { idle_.start(platform::Clock::peerTimerMs(kReceiveTimeoutMs)); });
  connect(get_, &HttpGet::finished, this, &FileTransfer::onFinished);
  // Started before the GET, because get_->start() can fail at once, for example on a URL that is
  // not http, and finish() must then stop the timer. Each received() restarts it, so it limits
  // silence and not the whole duration.
  idle_.start(platform::Clock::peerTimerMs(kReceiveTimeoutMs));
  get_->start();
}

void FileTransfer::cancel() {
  if (done_) return;
  // Set before abort(), which emits finished() at once and so runs onFinished() inside this call.
  cancelled_ = true;
  if (get_ && !get_->isDone()) {
    get_->abort();
  } else {
    finish(TransferOutcome::Kind::cancelled, QStringLiteral("取消下载"));
  }
}

// The answer's status is known; true when its body is the file's.
bool FileTransfer::onHeaders() {
  status_ = get_->status();
  // Both total_ and received_ count this answer only: for a 206 that continues 100 of 200 bytes,
  // total_ is 100.
  total_ = get_->contentLength();
  if (status_ == 200) {
    // The whole file: written again from the start.
    openFile(platform::OutputFile::Mode::truncate);
  } else if (status_ == 206) {
    const auto [first, whole] = contentRange(get_->header("Content-Range"));
    Q_UNUSED(whole);
    if (first != onDisk_) {
      // Appending a range that starts elsewhere would corrupt the file.
      QFile::resize(path_, 0);
      finish(TransferOutcome::Kind::otherFailure, QStringLiteral("range does not start at %1").arg(onDisk_));
      return false;
    }
    openFile(platform::OutputFile::Mode::append);
  }
  // Any other status opens no file, so its body is dropped and onFinished() judges the status
  // alone.
  return writing_ && !done_;
}

void FileTransfer::openFile(platform::OutputFile::Mode mode) {
  file_ = std::make_unique<platform::OutputFile>(path_, mode, disk_);
  writing_ = file_->open();
  if (!writing_) failWrite();
}

void FileTransfer::failWrite() {
  // What reached the disk stays: a later attempt continues it from there.
  const QString detail = file_->diskFull() ? QStringLiteral("磁盘空间不足，无法写入 ") + path_ : file_->errorString();
  file_->cancel();
  finish(TransferOutcome::Kind::otherFailure, detail);
}

// A piece of the body, straight from the connection's buffer to the file.
bool FileTransfer::onData(QByteArrayView bytes) {
  if (done_) return false;
  if (!file_->write(bytes)) {
    failWrite();
    return false;
  }
  received_ += bytes.size();
  if (progress_) progress_(received_, total_);
  // The progress callback may have ended the transfer through cancel(), so done_ is asked again.
  return !done_;
}

void FileTransfer::onIdle() {
  if (done_ || !get_) return;
  timedOut_ = true;
  get_->abort();
}

void FileTransfer::onFinished() {
  if (done_ || !get_) return;
  // Cancellation and time-out are tested before the status, because both can strike after a 200 or
  // 206 was already seen.
  if (cancelled_) return finish(TransferOutcome::Kind::cancelled, QStringLiteral("取消下载"));
  if (timedOut_) return finish(TransferOutcome::Kind::connectionFailure, QStringLiteral("receive time-out"));
  if (status_ >= 500) return finish(TransferOutcome::Kind::otherFailure, QStringLiteral("服务器返回%1").arg(status_));
  if (status_ == 416) {
    const auto [first, whole] = contentRange(get_->header("Content-Range"));
    Q_UNUSED(first);
    const qint64 known = whole >= 0 ? whole : expectedSize_.value_or(-1);
    if (onDisk_ > 0 && known == onDisk_) {
      // Complete on disk already: nothing was missing.
      outcome_.fileSize = onDisk_;
      return finish(TransferOutcome::Kind::accepted);
    }
    QFile::resize(path_, 0);  // a range the service cannot serve: start again from 0
    return finish(TransferOutcome::Kind::otherFailure, QStringLiteral("服务器返回416"));
  }
  if (status_ == 200 || status_ == 206) {
    if (!get_->bodyComplete() || (total_ >= 0 && received_ < total_)) {
      // What came stays on disk; the next attempt continues it.
      return finish(TransferOutcome::Kind::connectionFailure,
                    QStringLiteral("body ended after %1 of %2 bytes").arg(received_).arg(total_));
    }
    if (file_ && !file_->close()) return failWrite();
    // Measured on disk, since received_ lacks the bytes of earlier attempts.
    outcome_.fileSize = QFileInfo(path_).size();
    return finish(TransferOutcome::Kind::accepted);
  }
  if (status_ > 0) {
    qInfo().noquote() << QStringLiteral("服务器返回") + QString::number(status_);
    return finish(TransferOutcome::Kind::notAccepted, QStringLiteral("服务器返回%1").arg(status_));
  }
  if (get_->failure() == HttpGet::Failure::connection)
    return finish(TransferOutcome::Kind::connectionFailure, get_->errorString());
  finish(TransferOutcome::Kind::otherFailure, get_->errorString());
}

void FileTransfer::finish(TransferOutcome::Kind kind, QString detail) {
  if (done_) return;
  done_ = true;
  idle_.stop();
  if (file_ && file_->isOpen()) file_->cancel();
  outcome_.kind = kind;
  outcome_.status = status_;
  outcome_.detail = std::move(detail);
  if (get_) {
    // Disconnected first, so that the abort() below does not call onFinished() again. The deletion
    // is deferred because finish() can run inside a handler or signal of this very GET.
    get_->disconnect(this);
    if (!get_->isDone()) get_->abort();
    get_->deleteLater();
  }
  emit finished();
}
