// The download worker's GET against a server that answers from a script: the
// framings a server may choose (length, chunks cut anywhere, until close), a
// redirect, a body cut short, and kept connections: reused while open, replaced
// when the server closed one while it waited.

#include "pages/download/worker/http_get.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <deque>

using testing_support::spinUntil;

namespace {

// Answers each request head it reads with the next scripted answer, written in
// the pieces given. An answer marked `close` ends its connection after it.
class ScriptedServer {
 public:
  // One scripted reply, given as raw bytes so that a test decides the framing and every cut. By
  // default the connection stays open for the next request.
  struct Answer {
    std::vector<QByteArray> pieces;
    bool close = false;
  };

  ScriptedServer() {
    // No port is given, so the system picks a free one, which url() reads back; servers of
    // different tests do not collide.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      // One signal may stand for several waiting connections, so they are taken until none is
      // left.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  // Closes every open connection, as a server does with idle ones.
  void closeIdle() {
    // QTcpServer makes the sockets it accepts its own children, which is how they are found here
    // without a list.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnectFromHost();
  }

  std::deque<Answer> script;
  QList<QByteArray> requestLines;
  int connections = 0;

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& head = heads_[socket];
    head += socket->readAll();
    // A read may bring half a head or more than one. What follows the blank line stays in the
    // buffer as the start of the next request; GETs carry no body to skip.
    while (head.contains("\r\n\r\n")) {
      const qsizetype end = head.indexOf("\r\n\r\n");
      requestLines << head.left(head.indexOf("\r\n"));
      head.remove(0, end + 4);
      // A request beyond the script is logged but gets no answer, so the get() that sent it waits
      // until spinUntil gives up.
      if (script.empty()) return;
      // Copied, because pop_front destroys the element.
      const Answer answer = script.front();
      script.pop_front();
      for (const QByteArray& piece : answer.pieces) {
        socket->write(piece);
        // Sends each piece by itself instead of letting the socket's buffer join them, so that the
        // client can meet the cuts.
        socket->flush();
      }
      // Closes only after the bytes already written have gone out, so the client gets the whole
      // scripted answer first.
      if (answer.close) socket->disconnectFromHost();
    }
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> heads_;
};

struct Got {
  int status = 0;
  QByteArray body;
  bool complete = false;
  HttpGet::Failure failure = HttpGet::Failure::other;
};

// Runs one request to its end on the given pool. The callbacks write into a local, which works
// because the call stays here while the events run. Passing the same pool again lets a later
// request reuse a connection.
Got get(HttpConnections& pool, const QString& url) {
  HttpGet request(&pool, QUrl(url), {{"User-Agent", "test"}});
  Got got;
  request.onHead([&] {
    got.status = request.status();
    return true;
  });
  request.onBody([&](QByteArrayView bytes) {
    // The view does not own its bytes, so they are copied out during the call.
    got.body += bytes.toByteArray();
    return true;
  });
  request.start();
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(spinUntil([&] { return request.isDone(); }));
  got.complete = request.bodyComplete();
  got.failure = request.failure();
  return got;
}

}  // namespace

TEST(HttpGet, ReadsEveryFramingWhereverThePiecesAreCut) {
  // Each case must yield the same 11 bytes. In the chunked one, size 5 gives "hello", size 6 gives
  // " world" with its extension ";x=1" skipped, and size 0 ends the body, with a trailer still to
  // be read.
  const struct {
    const char* name;
    ScriptedServer::Answer answer;
  } cases[] = {
      {"length, head and body in one piece", {{"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world"}}},
      {"length, cut inside the head and the body",
       {{"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 11\r\n\r", "\nhello", " world"}}},
      {"chunks, cut inside sizes, data and ends",
       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "lo\r", "\n6;x=1\r\n wor", "ld\r\n0\r\n",
         "Trailer: t\r\n\r\n"}}},
      {"until the server closes", {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", " world"}, true}},
      {"after an interim answer",
       {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A server and a pool for each case, so that no connection kept from one case serves the next.
    ScriptedServer server;
    server.script.push_back(c.answer);
    HttpConnections pool;
    const Got got = get(pool, server.url("/f.bin"));
    EXPECT_EQ(got.failure, HttpGet::Failure::none);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "hello world");
    EXPECT_TRUE(got.complete);
  }
}

TEST(HttpGet, ABodyCutShortIsAConnectionFailureAndNeverComplete) {
  // Both framings promise 11 bytes, the chunk by its hexadecimal size "b", and the server closes
  // after 5. Here the close is a failure, whereas without a length it marks the end.
  for (const bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "length");
    ScriptedServer server;
    server.script.push_back({{chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nb\r\nhello"
                                      : "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello"},
                             true});
    HttpConnections pool;
    const Got got = get(pool, server.url("/f.bin"));
    EXPECT_EQ(got.failure, HttpGet::Failure::connection);
    EXPECT_FALSE(got.complete);
    EXPECT_EQ(got.body, "hello") << "what came is handed on";
  }
}

TEST(HttpGet, FollowsARedirectAndKeepsTheConnectionForTheNextFile) {
  ScriptedServer server;
  // The Location is only a path, so it has to be resolved against the address first asked for.
  server.script.push_back({{"HTTP/1.1 302 Found\r\nLocation: /real.bin\r\nContent-Length: 0\r\n\r\n"}});
  server.script.push_back({{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nreal"}});
  server.script.push_back({{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext"}});
  // Shared by both requests; with a pool each, there would be no kept connection to reuse.
  HttpConnections pool;
  const Got first = get(pool, server.url("/moved.bin"));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "real");
  const Got second = get(pool, server.url("/next.bin"));
  EXPECT_EQ(second.body, "next");
  EXPECT_EQ(server.requestLines,
            QList<QByteArray>({"GET /moved.bin HTTP/1.1", "GET /real.bin HTTP/1.1", "GET /next.bin HTTP/1.1"}));
  EXPECT_EQ(server.connections, 2) << "the redirect's connection closes; the next file reuses the kept one";
}

TEST(HttpGet, AKeptConnectionTheServerClosedIsReplacedByANewOne) {
  ScriptedServer server;
  server.script.push_back({{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"}});
  server.script.push_back({{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo"}});
  HttpConnections pool;
  EXPECT_EQ(get(pool, server.url("/1.bin")).body, "one");
  // No event loop runs between this and the next get(), so that request may still find the old
  // connection in the pool and has to get over its loss without reporting a failure.
  server.closeIdle();
  const Got second = get(pool, server.url("/2.bin"));
  EXPECT_EQ(second.failure, HttpGet::Failure::none);
  EXPECT_EQ(second.body, "two");
  EXPECT_EQ(server.connections, 2);
}
