/*
 * Fetches one URL over a plain or TLS socket and parses the answer by hand, piece by piece.
 * connectTo() takes a pooled socket or opens a new one, sendRequest() writes the GET, and
 * onReadyRead() feeds what arrives to consume(), a state machine driven by stage_ and framing_. A
 * redirect, or a pooled connection that turns out to be dead, leads back to connectTo(). Every end
 * passes through finish(), which emits finished() once. Handlers run in the middle of parsing and
 * may end or delete the GET, so done_ and a QPointer to it are checked after they return.
 */
#include "pages/download/worker/http_get.h"

#include <QNetworkProxy>
#include <QSslSocket>

#include <algorithm>
#include <cstring>

namespace {

QByteArray lower(QByteArrayView text) { return text.toByteArray().toLower(); }

// Decides between Failure::connection and Failure::other for a socket error. Whatever is not
// listed, such as a failed TLS handshake, counts as other.
bool isConnectionError(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::UnknownSocketError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
      return true;
    default:
      return false;
  }
}

// Reads one line ending in "\n" across pieces: true with the line (without its
// line break) once it is whole; `pending` keeps a part line between pieces.
bool takeLine(const char* data, qsizetype size, qsizetype& at, QByteArray& pending, QByteArray& line) {
  const void* found = std::memchr(data + at, '\n', size_t(size - at));
  if (!found) {
    pending.append(data + at, size - at);
    at = size;
    return false;
  }
  const qsizetype end = static_cast<const char*>(found) - data;
  pending.append(data + at, end - at);
  at = end + 1;
  line = std::exchange(pending, {});
  // The "\r" is removed after the pieces are joined, so a line break split between two reads
  // works: "1a\r" followed by "\n" still gives "1a".
  if (line.endsWith('\r')) line.chop(1);
  return true;
}

}  // namespace

QTcpSocket* HttpConnections::take(const QString& origin) {
  // Taking the entry out of the table keeps two GETs from sharing one socket. The pointer is null
  // when the socket was deleted while idle.
  const QPointer<QTcpSocket> socket = idle_.take(origin);
  if (!socket) return nullptr;
  QObject::disconnect(socket, nullptr, this, nullptr);
  // Undoes the clean-up that put() connected; otherwise a disconnect would delete the socket while
  // a GET is using it.
  QObject::disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  // An unbuffered socket learns of a close only by reading: nothing may be there to
  // read, else the server closed it meanwhile or sent something unasked.
  char probe = 0;
  const bool idle = socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0 &&
                    (socket->openMode() & QIODevice::Unbuffered ? socket->read(&probe, 1) == 0 : true);
  // The probe read may itself have discovered the close, so the state is asked a second time.
  if (!idle || socket->state() != QAbstractSocket::ConnectedState) {
    socket->deleteLater();
    return nullptr;
  }
  return socket;
}

void HttpConnections::put(const QString& origin, QTcpSocket* socket) {
  if (const QPointer<QTcpSocket> old = idle_.take(origin)) old->deleteLater();
  // The pool becomes the owner, so the socket outlives the GET that was its parent.
  socket->setParent(this);
  connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  idle_.insert(origin, socket);
}

HttpGet::HttpGet(HttpConnections* pool, QUrl url, Headers headers, QObject* parent)
    : QObject(parent), pool_(pool), url_(std::move(url)), headers_(std::move(headers)) {}

HttpGet::~HttpGet() { releaseSocket(false); }

QString HttpGet::origin() const {
  const bool tls = url_.scheme() == QLatin1String("https");
  return url_.scheme() + QStringLiteral("://") + url_.host() + QLatin1Char(':') +
         QString::number(url_.port(tls ? 443 : 80));
}

QByteArray HttpGet::header(QByteArrayView name) const {
  const QByteArray wanted = lower(name);
  for (const auto& [key, value] : answerHeaders_)
    if (key == wanted) return value;
  return {};
}

void HttpGet::start() { connectTo(true); }

void HttpGet::abort() { finish(Failure::aborted, QStringLiteral("aborted")); }

// Runs for the first request, for each redirect and for the retry on a new connection, so
// everything belonging to one answer is reset here. redirects_ is left alone, because its limit
// covers the whole chain.
void HttpGet::connectTo(bool allowReuse) {
  stage_ = Stage::connecting;
  pending_.clear();
  status_ = 0;
  answerHeaders_.clear();
  contentLength_ = -1;
  answered_ = false;
  keepAlive_ = true;
  wanted_ = true;
  const bool tls = url_.scheme() == QLatin1String("https");
  if (!tls && url_.scheme() != QLatin1String("http")) return finish(Failure::other, QStringLiteral("not an http URL"));
  if (url_.host().isEmpty()) return finish(Failure::other, QStringLiteral("no host"));

  QTcpSocket* socket = allowReuse ? pool_->take(origin()) : nullptr;
  reused_ = socket != nullptr;
  if (!socket) socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
  socket->setParent(this);
  socket_ = socket;
  connect(socket, &QIODevice::readyRead, this, &HttpGet::onReadyRead);
  connect(socket, &QAbstractSocket::disconnected, this, &HttpGet::onDisconnected);
  connect(socket, &QAbstractSocket::errorOccurred, this, &HttpGet::onSocketError);
  // A pooled socket is already connected and will not signal connected or encrypted again, so the
  // request goes out now.
  if (reused_) return sendRequest();

  socket->setProxy(QNetworkProxy::NoProxy);
  const QString host = url_.host();
  if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
    // Waits for encrypted and not for connected: the request must follow the TLS handshake.
    connect(secure, &QSslSocket::encrypted, this, &HttpGet::sendRequest);
    secure->connectToHostEncrypted(host, quint16(url_.port(443)));
  } else {
    connect(socket, &QAbstractSocket::connected, this, &HttpGet::sendRequest);
    // Unbuffered: each read goes from the system straight into our buffer.
    socket->connectToHost(host, quint16(url_.port(80)), QIODevice::ReadWrite | QIODevice::Unbuffered);
  }
}

void HttpGet::sendRequest() {
  if (done_ || !socket_) return;
  QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url_.hasQuery()) target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
  // An IPv6 address comes from QUrl without brackets but needs them in the Host header: "::1"
  // becomes "[::1]", and with port 8080 "[::1]:8080".
  if (host.contains(':')) host = '[' + host + ']';
  if (url_.port() != -1) host += ':' + QByteArray::number(url_.port());

  QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : headers_) request += name + ": " + value + "\r\n";
  request += "\r\n";
  stage_ = Stage::head;
  socket_->write(request);
}

void HttpGet::onReadyRead() {
  if (buffer_.isEmpty()) buffer_.resize(kBufferBytes);
  const QPointer<HttpGet> self(this);
  while (self && !done_ && socket_) {
    // Read even when nothing seems there: an unbuffered socket learns of a close so.
    const qint64 n = socket_->read(buffer_.data(), buffer_.size());
    if (n > 0) {
      // From here on a lost connection is a failure and is not retried, since part of the answer
      // may already have been handed on.
      answered_ = true;
      emit received();
      if (!self || done_) return;
      consume(buffer_.constData(), qsizetype(n));
      continue;
    }
    if (n < 0 || socket_->state() != QAbstractSocket::ConnectedState) closed();
    return;
  }
}

// Each round uses up part of the piece, with `at` marking how far, and pieces may break anywhere.
// The chunked body "5\r\nhello\r\n0\r\n\r\n" passes through chunkSize (5), chunkData (5 bytes),
// chunkEnd (an empty line), chunkSize (0) and trailer (an empty line), which ends it.
void HttpGet::consume(const char* data, qsizetype size) {
  const QPointer<HttpGet> self(this);
  qsizetype at = 0;
  QByteArray line;
  while (self && !done_ && at < size) {
    switch (stage_) {
      case Stage::head: {
        const qsizetype before = pending_.size();
        pending_.append(data + at, size - at);
        // The search steps back 3 bytes because the blank line may straddle two pieces. If 40
        // bytes ending in "\r\n\r" are pending and "\n" comes next, the search starts at 37 and
        // finds it there; `at` then moves by 37 + 4 - 40 = 1.
        const qsizetype end = pending_.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        if (end < 0) {
          if (pending_.size() > kMaxHeadBytes) finish(Failure::other, QStringLiteral("answer head too long"));
          return;
        }
        // The bytes after the head belong to the body: handed on from where they lie.
        at += end + 4 - before;
        pending_.truncate(end);
        if (!parseHead()) return;
        break;
      }
      case Stage::body: {
        // With a known length, bytes beyond it are not handed on as body; without one, everything
        // until the close belongs to it.
        const qsizetype n =
            framing_ == Framing::length ? qsizetype(std::min<qint64>(remaining_, size - at)) : size - at;
        if (!takeBody(data + at, n)) return;
        at += n;
        if (framing_ == Framing::length && (remaining_ -= n) == 0) return bodyEnded();
        break;
      }
      case Stage::chunkSize: {
        if (!takeLine(data, size, at, pending_, line)) {
          if (pending_.size() > kMaxHeadBytes) finish(Failure::other, QStringLiteral("chunk size line too long"));
          return;
        }
        bool ok = false;
        // Anything after a semicolon is a chunk extension and is ignored: "1a;x=y" gives 26 bytes.
        const qsizetype semicolon = line.indexOf(';');
        remaining_ = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
        if (!ok || remaining_ < 0) return finish(Failure::other, QStringLiteral("malformed chunk size"));
        stage_ = remaining_ == 0 ? Stage::trailer : Stage::chunkData;
        break;
      }
      case Stage::chunkData: {
        const qsizetype n = qsizetype(std::min<qint64>(remaining_, size - at));
        if (!takeBody(data + at, n)) return;
        at += n;
        if ((remaining_ -= n) == 0) stage_ = Stage::chunkEnd;
        break;
      }
      case Stage::chunkEnd:
        if (!takeLine(data, size, at, pending_, line)) return;
        if (!line.isEmpty()) return finish(Failure::other, QStringLiteral("malformed chunk end"));
        stage_ = Stage::chunkSize;
        break;
      // Trailer lines are read and dropped; the empty line ends the body.
      case Stage::trailer:
        if (!takeLine(data, size, at, pending_, line)) return;
        if (line.isEmpty()) return bodyEnded();
        break;
      case Stage::connecting:
      case Stage::done:
        // Bytes nobody asked for: the connection is not used again.
        keepAlive_ = false;
        return;
    }
  }
}

// Returns true when consume() shall go on with the rest of the piece, and false when the GET has
// ended or moved to another connection.
bool HttpGet::parseHead() {
  const QList<QByteArray> lines = pending_.split('\n');
  pending_.clear();
  const QByteArray statusLine = lines.value(0).trimmed();
  const QList<QByteArray> parts = statusLine.split(' ');
  bool ok = false;
  const int code = parts.value(1).toInt(&ok);
  if (!statusLine.startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
    finish(Failure::other, QStringLiteral("not an HTTP answer"));
    return false;
  }
  answerHeaders_.clear();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& l = lines[i];
    const qsizetype colon = l.indexOf(':');
    if (colon <= 0) continue;
    answerHeaders_.append({lower(l.left(colon).trimmed()), l.mid(colon + 1).trimmed()});
  }
  if (code < 200) {
    // An interim answer (100 Continue): the real one follows.
    if (code == 101) {
      finish(Failure::other, QStringLiteral("unexpected protocol switch"));
      return false;
    }
    // The interim head is forgotten: pending_ is already empty, status_ stays 0 and the head
    // handler is not called.
    stage_ = Stage::head;
    return true;
  }
  status_ = code;
  const QByteArray connection = lower(header("connection"));
  // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless told to keep
  // it.
  keepAlive_ = statusLine.startsWith("HTTP/1.1") ? !connection.contains("close") : connection.contains("keep-alive");

  if (code == 204 || code == 304) {
    framing_ = Framing::none;
  } else if (lower(header("transfer-encoding")).contains("chunked")) {
    // Tested before Content-Length, because chunked coding overrides it when both are present;
    // contentLength_ then stays -1.
    framing_ = Framing::chunked;
  } else if (const QByteArray length = header("content-length"); !length.isEmpty()) {
    contentLength_ = length.toLongLong(&ok);
    if (!ok || contentLength_ < 0) {
      finish(Failure::other, QStringLiteral("malformed Content-Length"));
      return false;
    }
    framing_ = Framing::length;
  } else {
    framing_ = Framing::untilClose;
    // Only the close marks the end of such a body, so there is no connection left to reuse.
    keepAlive_ = false;
  }

  // Handled before head_ is called, so the handler does not see followed redirects. Without a
  // Location the answer counts as final.
  if ((code == 301 || code == 302 || code == 303 || code == 307 || code == 308) && !header("location").isEmpty()) {
    const QUrl next = url_.resolved(QUrl::fromEncoded(header("location")));
    if (url_.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
      finish(Failure::other, QStringLiteral("redirect from https to %1").arg(next.scheme()));
      return false;
    }
    // Ten redirects are followed; the eleventh ends the GET.
    if (++redirects_ > kMaxRedirects) {
      finish(Failure::other, QStringLiteral("too many redirects"));
      return false;
    }
    // The redirect's own body is not read: its connection closes and the next GET starts afresh.
    releaseSocket(false);
    url_ = next;
    connectTo(true);
    // What is left of the piece came from the old connection and must not be parsed as the new
    // answer.
    return false;
  }

  const QPointer<HttpGet> self(this);
  wanted_ = head_ ? head_() : true;
  if (!self || done_) return false;
  if (framing_ == Framing::none || (framing_ == Framing::length && contentLength_ == 0)) {
    bodyEnded();
    return false;
  }
  remaining_ = contentLength_;
  stage_ = framing_ == Framing::chunked ? Stage::chunkSize : Stage::body;
  return true;
}

bool HttpGet::takeBody(const char* data, qsizetype size) {
  // An unwanted body is still read and counted to its end, which lets the connection return to the
  // pool.
  if (!wanted_ || !body_ || size == 0) return true;
  const QPointer<HttpGet> self(this);
  const bool taken = body_(QByteArrayView(data, size));
  if (!self) return false;
  if (!taken) finish(Failure::aborted, QStringLiteral("the body was not taken"));
  return taken && !done_;
}

void HttpGet::bodyEnded() {
  complete_ = true;
  stage_ = Stage::done;
  // Done before finish(), so that a GET started from finished() can already find this connection
  // in the pool.
  releaseSocket(keepAlive_);
  finish(Failure::none);
}

void HttpGet::onDisconnected() {
  if (done_) return;
  // What came with the close is read first.
  onReadyRead();
  closed();
}

void HttpGet::closed() {
  // onReadyRead() may already have called closed() and begun a new connection. The second call
  // from onDisconnected() then stops here and leaves that connection alone.
  if (done_ || stage_ == Stage::connecting) return;
  if (stage_ == Stage::body && framing_ == Framing::untilClose) {
    keepAlive_ = false;
    return bodyEnded();
  }
  if (reused_ && !answered_) {
    // A kept connection that the server had closed meanwhile: once more on a new one.
    releaseSocket(false);
    // Passing false bypasses the pool, which makes reused_ false, so this retry cannot repeat
    // itself.
    return connectTo(false);
  }
  finish(Failure::connection, QStringLiteral("the server closed the connection before the answer ended"));
}

void HttpGet::onSocketError(QAbstractSocket::SocketError error) {
  if (done_ || !socket_) return;
  // Handled as an ordinary close, because unread bytes may remain and the close may be the proper
  // end of the body.
  if (error == QAbstractSocket::RemoteHostClosedError) return onDisconnected();
  if (reused_ && !answered_ && error == QAbstractSocket::NetworkError) {
    releaseSocket(false);
    return connectTo(false);
  }
  finish(isConnectionError(error) ? Failure::connection : Failure::other, socket_->errorString());
}

void HttpGet::finish(Failure failure, QString error) {
  // The first result stands. done_ is set before finished() is emitted, so a call made from a
  // receiver changes nothing.
  if (done_) return;
  done_ = true;
  stage_ = Stage::done;
  failure_ = failure;
  error_ = std::move(error);
  if (failure != Failure::none) releaseSocket(false);
  emit finished();
}

void HttpGet::releaseSocket(bool keep) {
  if (!socket_) return;
  QTcpSocket* socket = socket_;
  // Cleared and disconnected before abort(), whose disconnected signal would otherwise come back
  // into onDisconnected().
  socket_ = nullptr;
  socket->disconnect(this);
  // Unread bytes would be taken for the start of the next answer, so such a socket is closed and
  // not pooled.
  if (keep && socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
    pool_->put(origin(), socket);
    return;
  }
  socket->abort();
  socket->deleteLater();
}
