#pragma once
// One HTTP/1.1 GET on a socket of the calling thread: the answer's head, then its
// body handed on as it arrives, read straight from the socket into one reused
// buffer (no other thread, no copy per chunk beyond that one). Redirects are
// followed, never from https to http. A connection whose answer was read to its
// end goes back to the pool for the next GET to the same origin. Worker thread only.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// Idle keep-alive connections of one thread, one per origin.
class HttpConnections : public QObject {
 public:
  explicit HttpConnections(QObject* parent = nullptr) : QObject(parent) {}
  // An idle connection to `origin` that is still open, or null.
  QTcpSocket* take(const QString& origin);
  void put(const QString& origin, QTcpSocket* socket);

 private:
  QHash<QString, QPointer<QTcpSocket>> idle_;
};

class HttpGet : public QObject {
  Q_OBJECT

 public:
  enum class Failure {
    none,
    connection,  // refused, unreachable, closed or silent before the answer ended
    other,       // a malformed answer, a TLS failure, an unsafe or endless redirect
    aborted,     // through abort()
  };
  using Headers = QList<QPair<QByteArray, QByteArray>>;
  // Called once with the final answer's status; false drops the body unread.
  using HeadHandler = std::function<bool()>;
  // Called for each piece of the body; false stops the GET (a failed write).
  using BodyHandler = std::function<bool(QByteArrayView bytes)>;

  static constexpr int kMaxRedirects = 10;
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
  static constexpr qsizetype kBufferBytes = 256 * 1024;

  HttpGet(HttpConnections* pool, QUrl url, Headers headers, QObject* parent = nullptr);
  ~HttpGet() override;

  void onHead(HeadHandler handler) { head_ = std::move(handler); }
  void onBody(BodyHandler handler) { body_ = std::move(handler); }
  void start();
  void abort();

  int status() const { return status_; }
  QByteArray header(QByteArrayView name) const;            // "" when absent
  qint64 contentLength() const { return contentLength_; }  // -1 when not announced
  bool bodyComplete() const { return complete_; }
  Failure failure() const { return failure_; }
  const QString& errorString() const { return error_; }
  bool isDone() const { return done_; }

 signals:
  // Bytes came from the server (the head or the body).
  void received();
  void finished();

 private:
  enum class Stage { connecting, head, body, chunkSize, chunkData, chunkEnd, trailer, done };
  enum class Framing { length, chunked, untilClose, none };

  void connectTo(bool allowReuse);
  void sendRequest();
  void onReadyRead();
  void onDisconnected();
  void closed();  // the server closed the connection
  void onSocketError(QAbstractSocket::SocketError error);
  bool parseHead();
  bool takeBody(const char* data, qsizetype size);
  void consume(const char* data, qsizetype size);
  void bodyEnded();
  void finish(Failure failure, QString error = {});
  void releaseSocket(bool keep);
  QString origin() const;

  HttpConnections* pool_;
  QUrl url_;
  Headers headers_;
  HeadHandler head_;
  BodyHandler body_;

  QPointer<QTcpSocket> socket_;
  bool reused_ = false;    // the socket came from the pool: a close before any answer byte is retried
  bool answered_ = false;  // a byte of the answer came on this socket
  int redirects_ = 0;
  Stage stage_ = Stage::connecting;
  Framing framing_ = Framing::none;
  QByteArray pending_;    // the head, a chunk's size line or trailer lines being read
  QByteArray buffer_;     // the body's bytes on their way from the socket
  qint64 remaining_ = 0;  // of the body or of the current chunk
  bool wanted_ = true;
  bool redirecting_ = false;
  bool keepAlive_ = true;
  int status_ = 0;
  Headers answerHeaders_;
  qint64 contentLength_ = -1;
  bool complete_ = false;
  bool done_ = false;
  Failure failure_ = Failure::none;
  QString error_;
};
