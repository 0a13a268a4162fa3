#include "pages/download/worker/file_transfer.h"

#include "platform/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

bool isConnectionError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

// "bytes 100-199/200" -> {100, 200}; "bytes */200" -> {-1, 200}.
std::pair<qint64, qint64> contentRange(const QByteArray& header) {
  static const QRegularExpression pattern(QStringLiteral(R"(^bytes\s+(\d+|\*)(?:-(\d+))?/(\d+|\*)$)"));
  const auto match = pattern.match(QString::fromLatin1(header).trimmed());
  if (!match.hasMatch()) return {-1, -1};
  const QString first = match.captured(1), whole = match.captured(3);
  return {first == QLatin1String("*") ? -1 : first.toLongLong(), whole == QLatin1String("*") ? -1 : whole.toLongLong()};
}

}  // namespace

FileTransfer::FileTransfer(QNetworkAccessManager* client, QString url, QString path, std::optional<qint64> expectedSize,
                           QString userAgent, Progress progress, QObject* parent)
    : QObject(parent),
      client_(client),
      url_(std::move(url)),
      path_(std::move(path)),
      expectedSize_(expectedSize),
      userAgent_(std::move(userAgent)),
      progress_(std::move(progress)),
      file_(path_) {
  idle_.setSingleShot(true);
  connect(&idle_, &QTimer::timeout, this, &FileTransfer::onIdle);
}

void FileTransfer::start() {
  const QFileInfo info(path_);
  if (!QDir().mkpath(info.absolutePath())) return finish(TransferOutcome::Kind::otherFailure, "cannot make folder");
  onDisk_ = info.exists() ? info.size() : 0;
  if (expectedSize_ && *expectedSize_ > 0 && onDisk_ > *expectedSize_) {
    // Longer than the service's file: not a prefix of it, so fetch it again from 0.
    if (!file_.resize(0)) return finish(TransferOutcome::Kind::otherFailure, file_.errorString());
    onDisk_ = 0;
  }
  if (onDisk_ > 0) qInfo().noquote() << path_ + QStringLiteral(" 文件已存在，已下载：") << onDisk_ << "字节";

  QNetworkRequest request{QUrl(url_)};
  request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Bytes on disk must be the bytes sent: no transparent decompression.
  request.setRawHeader("Accept-Encoding", "identity");
  if (onDisk_ > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(onDisk_) + "-");
  reply_ = client_->get(request);
  reply_->setParent(this);
  // The body goes to disk as it comes; the reply never holds more than this.
  reply_->setReadBufferSize(kChunk * 4);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &FileTransfer::onHeaders);
  connect(reply_, &QNetworkReply::readyRead, this, &FileTransfer::onData);
  connect(reply_, &QNetworkReply::finished, this, &FileTransfer::onFinished);
  idle_.start(platform::Clock::timerMs(kReceiveTimeoutMs));
}

void FileTransfer::cancel() {
  if (done_) return;
  cancelled_ = true;
  if (reply_) {
    reply_->abort();
  } else {
    finish(TransferOutcome::Kind::cancelled, QStringLiteral("取消下载"));
  }
}

void FileTransfer::onHeaders() {
  if (headersRead_ || !reply_) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return;
  const int code = status.toInt();
  if (code >= 300 && code < 400) return;  // a redirect being followed
  headersRead_ = true;
  status_ = code;
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  total_ = length.isValid() ? length.toLongLong() : -1;
  if (status_ == 200) {
    // The whole file: written again from the start.
    writing_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
  } else if (status_ == 206) {
    const auto [first, whole] = contentRange(reply_->rawHeader("Content-Range"));
    if (first != onDisk_) {
      // Appending a range that starts elsewhere would corrupt the file.
      file_.resize(0);
      finish(TransferOutcome::Kind::otherFailure, QStringLiteral("range does not start at %1").arg(onDisk_));
      return;
    }
    writing_ = file_.open(QIODevice::WriteOnly | QIODevice::Append);
  } else {
    return;
  }
  if (!writing_) finish(TransferOutcome::Kind::otherFailure, file_.errorString());
}

void FileTransfer::onData() {
  if (done_ || !reply_) return;
  idle_.start(platform::Clock::timerMs(kReceiveTimeoutMs));
  if (!headersRead_) onHeaders();
  if (done_) return;
  if (!writing_) {
    reply_->readAll();  // an answer that is not the file: dropped
    return;
  }
  while (reply_ && reply_->bytesAvailable() > 0) {
    const QByteArray chunk = reply_->read(kChunk);
    if (chunk.isEmpty()) break;
    if (file_.write(chunk) != chunk.size()) return finish(TransferOutcome::Kind::otherFailure, file_.errorString());
    received_ += chunk.size();
    if (progress_) progress_(received_, total_);
  }
}

void FileTransfer::onIdle() {
  if (done_ || !reply_) return;
  timedOut_ = true;
  reply_->abort();
}

void FileTransfer::onFinished() {
  if (done_ || !reply_) return;
  if (!headersRead_) onHeaders();
  if (done_) return;
  onData();
  if (done_) return;
  const QNetworkReply::NetworkError error = reply_->error();
  if (cancelled_) return finish(TransferOutcome::Kind::cancelled, QStringLiteral("取消下载"));
  if (timedOut_) return finish(TransferOutcome::Kind::connectionFailure, QStringLiteral("receive time-out"));
  if (status_ >= 500) return finish(TransferOutcome::Kind::otherFailure, QStringLiteral("服务器返回%1").arg(status_));
  if (status_ == 416) {
    const auto [first, whole] = contentRange(reply_->rawHeader("Content-Range"));
    Q_UNUSED(first);
    const qint64 known = whole >= 0 ? whole : expectedSize_.value_or(-1);
    if (onDisk_ > 0 && known == onDisk_) {
      // Complete on disk already: nothing was missing.
      outcome_.fileSize = onDisk_;
      return finish(TransferOutcome::Kind::accepted);
    }
    file_.resize(0);  // a range the service cannot serve: start again from 0
    return finish(TransferOutcome::Kind::otherFailure, QStringLiteral("服务器返回416"));
  }
  if (status_ == 200 || status_ == 206) {
    if (error != QNetworkReply::NoError || (total_ >= 0 && received_ < total_)) {
      // What came stays on disk; the next attempt continues it.
      return finish(TransferOutcome::Kind::connectionFailure,
                    QStringLiteral("body ended after %1 of %2 bytes").arg(received_).arg(total_));
    }
    file_.close();
    outcome_.fileSize = QFileInfo(path_).size();
    return finish(TransferOutcome::Kind::accepted);
  }
  if (status_ > 0) {
    qInfo().noquote() << QStringLiteral("服务器返回") + QString::number(status_);
    return finish(TransferOutcome::Kind::notAccepted, QStringLiteral("服务器返回%1").arg(status_));
  }
  if (isConnectionError(error)) return finish(TransferOutcome::Kind::connectionFailure, reply_->errorString());
  finish(TransferOutcome::Kind::otherFailure, reply_->errorString());
}

void FileTransfer::finish(TransferOutcome::Kind kind, QString detail) {
  if (done_) return;
  done_ = true;
  idle_.stop();
  if (file_.isOpen()) file_.close();
  outcome_.kind = kind;
  outcome_.status = status_;
  outcome_.detail = std::move(detail);
  if (reply_) {
    reply_->disconnect(this);
    if (!reply_->isFinished()) reply_->abort();
    reply_->deleteLater();
  }
  emit finished();
}
