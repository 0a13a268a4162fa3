/*
 * Gives the download tests a place to fetch from and a place to store to. DownloadTest serves
 * named blobs over two servers, one that honours ranges and one that does not, both reading one
 * map that putBlob() fills under a lock. EngineTest adds storage, a database and the configuration
 * service, and scripts the file list answer that points the engine at those blobs. A test puts its
 * blobs or calls answerFiles() first, runs a download, then compares the files, rows and logged
 * requests.
 */
#pragma once
// Files served by the sample service for the download tests: "/blob/<name>"
// answers ranges as the static host does, "/whole/<name>" always answers the
// whole file with 200. The bytes are made by the test.

#include "canned.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/utils/net/net_fixture.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/download/isolate/isolate_main.h"
#include "pages/download/worker/download_isolate_thread.h"
#include "platform/file_utils.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>
#include <mutex>

namespace download_testing {

using testing_support::await;
using testing_support::spinUntil;

// Bytes that differ at every offset, so that a misplaced range shows.
inline std::string pattern(size_t size, unsigned seed = 7) {
  // The same size and seed give the same bytes again, so a test can rebuild the expected content
  // instead of keeping it.
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top eight bits, because the low bits of such a generator repeat after a short
    // period: the lowest byte after at most 256 steps.
    bytes[i] = char(x >> 24);
  }
  return bytes;
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, so an empty result does not tell a missing file
  // from one without bytes.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void writeFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT returns from this helper and not from the test that called it. It also needs
  // the function to return void.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes.data(), qint64(bytes.size()));
}

class DownloadTest : public net_testing::NetTest {
 protected:
  void SetUp() override {
    auto serve = [this]() {
      return [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.path.substr(req.path.rfind('/') + 1);
        std::string bytes;
        {
          // The handler runs on a thread of the HTTP server while the test may call putBlob(), so
          // the bytes are copied under the lock and sent after it is released.
          std::lock_guard lock(mutex_);
          const auto found = blobs_.find(name);
          if (found == blobs_.end()) {
            res.status = 404;
            return;
          }
          bytes = found->second;
        }
        res.set_header("Accept-Ranges", "bytes");
        // The whole blob is handed over even for a range request; cpp-httplib cuts the body to the
        // range that was asked for.
        res.set_content(bytes, "application/octet-stream");
      };
    };
    service.onStatic("GET", "/blob/*", serve());
    NetTest::SetUp();
    // A server that ignores ranges: the whole file with 200, whatever was asked.
    ASSERT_TRUE(whole.listen(QHostAddress::LocalHost));
    // These slots run on the test's own thread, so this server answers only while an event loop is
    // turning, and wholeRanges needs no lock.
    QObject::connect(&whole, &QTcpServer::newConnection, &whole, [this] {
      while (QTcpSocket* socket = whole.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Peeking leaves the bytes in the buffer, so a request head that arrives in two pieces
          // is looked at again in full on the next readyRead.
          const QByteArray head = socket->peek(65536);
          if (!head.contains("\r\n\r\n")) return;
          socket->readAll();
          const QList<QByteArray> lines = head.split('\n');
          const QByteArray path = lines.value(0).split(' ').value(1);
          // "range:" is six characters long and trimmed() also drops the trailing "\r", so "Range:
          // bytes=500-\r" is kept as "bytes=500-".
          for (const QByteArray& line : lines)
            if (line.toLower().startsWith("range:")) wholeRanges << line.mid(6).trimmed();
          std::string bytes;
          {
            std::lock_guard lock(mutex_);
            // An unknown name yields an empty blob and so a 200 with length 0, unlike the 404 of
            // the "/blob/" route.
            bytes = blobs_[path.mid(path.lastIndexOf('/') + 1).toStdString()];
          }
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(qint64(bytes.size())) +
                        "\r\nConnection: close\r\n\r\n");
          // The length is passed explicitly because the blob may contain zero bytes.
          socket->write(bytes.data(), qint64(bytes.size()));
          // Closes once the written bytes have been sent, so the body is not cut short.
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    base = home.path() + QStringLiteral("/comic");
  }

  void TearDown() override {
    NetTest::TearDown();
    // Puts the clock back, so that a time set by one test does not reach the next.
    platform::Clock::reset();
  }

  void putBlob(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    blobs_[name] = std::move(bytes);
  }

  // Describes a file as the service's list would. The size is whatever the caller claims and is
  // not compared with the blob.
  ObtainingResourcesResponse file(const std::string& name, qint64 size, const std::string& route = "blob",
                                  qint64 sort = 1) {
    ObtainingResourcesResponse f;
    f.url = route == "whole"
                ? QStringLiteral("http://127.0.0.1:%1/whole/").arg(whole.serverPort()) + net_testing::q(name)
                : root("static") + net_testing::q(route + "/" + name);
    f.fileName = net_testing::q(name);
    f.size = size;
    f.sort = sort;
    f.mediaType = 0;
    f.encType = 0;
    return f;
  }

  LocalChatper chapter(const QString& id = QStringLiteral("c1")) const {
    return LocalChatper{
        .chapterId = id, .bookId = QStringLiteral("b1"), .basePath = base, .status = DownloadStatus::waiting};
  }

  // Mirrors the layout on disk, base/book/chapter/name, with the book fixed to the "b1" that
  // chapter() uses: 1.bin of c1 is base + "/b1/c1/1.bin".
  QString placeOf(const std::string& name, const QString& chapterId = QStringLiteral("c1")) const {
    return base + QStringLiteral("/b1/") + chapterId + QLatin1Char('/') + net_testing::q(name);
  }

  // Reads the sample service's log, which does not include requests to the separate "whole"
  // server; wholeRanges records the ranges of those.
  std::vector<sample::LoggedRequest> requestsFor(const std::string& name, const std::string& route = "blob") {
    return service.requestsTo("/" + route + "/" + name);
  }

  QTemporaryDir home;
  QString base;
  QTcpServer whole;
  QList<QByteArray> wholeRanges;  // the Range headers the whole-file server got

 private:
  // Guards blobs_, which the test and the HTTP server's threads share.
  std::mutex mutex_;
  std::map<std::string, std::string> blobs_;
};

// The engine with its database on a real SQLite file and the service's API.
class EngineTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    startManager();
    await(StorageService::init());
    // The database lives in the fixture's temporary folder, so each test starts with a new file.
    await(LocalDatabase::init(home.path() + QStringLiteral("/my_database.db")));
    await(platform::Services::putAsync(ConfigService::create()));
  }
  void TearDown() override {
    // The services go before the database is closed, the reverse of the order in SetUp().
    platform::Services::reset();
    await(LocalDatabase::close());
    DownloadTest::TearDown();
  }

  // Every chapter's file list: these blobs.
  void answerFiles(const std::vector<std::pair<std::string, size_t>>& files) {
    nlohmann::json list = nlohmann::json::array();
    int sort = 1;
    for (const auto& [name, size] : files) {
      // The size is also the seed, so a file of n bytes holds pattern(n, n), and two files of
      // equal size hold equal bytes.
      putBlob(name, pattern(size, unsigned(size)));
      list.push_back({{"url", service.root("static") + "blob/" + name},
                      {"sort", sort++},
                      {"height", 10},
                      {"width", 10},
                      {"fileName", name},
                      {"encType", 0},
                      {"size", int64_t(size)},
                      {"mediaType", 0}});
    }
    // One answer serves every chapter id, so two chapters each fetch their own copy of the same
    // blobs.
    service.setAnswer("/portal/obtainingResources", sample::canned::envelope(200, list.dump()));
  }

  // How often the service was asked for each chapter's files.
  std::map<std::string, int> fileListRequests() {
    // Returned as a map so that a test can compare it whole: a request for an unexpected chapter
    // fails the check just as a missing one does.
    std::map<std::string, int> asked;
    for (const auto& r : service.requestsTo("/portal/obtainingResources"))
      ++asked[nlohmann::json::parse(r.body).value("chapterId", "")];
    return asked;
  }

  std::shared_ptr<LocalChatper> prepared(const QString& chapterId, const QString& bookId = QStringLiteral("b1")) {
    auto c = std::make_shared<LocalChatper>(LocalChatper{
        .chapterId = chapterId, .bookId = bookId, .basePath = base, .status = DownloadStatus::waiting, .sort = 1});
    // The row is in the database before the chapter is queued. The returned object is the one the
    // test commits and whose status it can watch.
    await(DatabaseService::insert(*c));
    return c;
  }

  std::optional<LocalChatper> row(const QString& chapterId, const QString& bookId = QStringLiteral("b1")) {
    // Only the two ids are filled in, and they select the row; the result is empty when there is
    // none.
    LocalChatper which{.chapterId = chapterId, .bookId = bookId};
    return await(DatabaseService::selectOne(std::move(which)));
  }
  size_t fileRows(const QString& chapterId) {
    // Looks in book "b1" only, so chapters of other books are not counted.
    LocalResources which{.chapterId = chapterId, .bookId = QStringLiteral("b1")};
    return await(DatabaseService::selectList(std::move(which))).size();
  }
};

}  // namespace download_testing
