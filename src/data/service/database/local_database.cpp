#include "data/service/database/local_database.h"

#include "data/service/database/sqlite_connection.h"

#include <QFuture>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Created whole on the first open, in this order.
constexpr const char* kSchema[] = {
    R"(CREATE TABLE "interface_cache" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("key" text NOT NULL DEFAULT '', "param" text NOT NULL DEFAULT '', "body" text NOT NULL DEFAULT '', )"
    R"("expir_time" integer NOT NULL DEFAULT 0, "create_time" integer NOT NULL DEFAULT 0))",
    R"(CREATE UNIQUE INDEX "un_idx" ON "interface_cache" ("key","param"))",

    R"(CREATE TABLE "local_book" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("book_id" text NOT NULL DEFAULT '', "book_name" text NOT NULL DEFAULT '', )"
    R"("book_cover" text NOT NULL DEFAULT '', "book_type" text NOT NULL DEFAULT '', )"
    R"("turn_way" integer NOT NULL DEFAULT 0, "remote" integer NOT NULL DEFAULT 1, )"
    R"("create_time" integer NOT NULL DEFAULT 0))",
    R"(CREATE UNIQUE INDEX "a_idx" ON "local_book" ("book_id"))",

    R"(CREATE TABLE "local_chapter" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("chapter_id" text NOT NULL DEFAULT '', "chatper_name" text NOT NULL DEFAULT '', )"
    R"("chapter_cover" text NOT NULL DEFAULT '', "book_id" text NOT NULL DEFAULT '', "base_path" text NOT NULL, )"
    R"("status" integer NOT NULL DEFAULT 0, "num" integer NOT NULL DEFAULT 0, "size" integer NOT NULL DEFAULT 0, )"
    R"("completed_size" integer NOT NULL DEFAULT 0, "completed_num" integer NOT NULL DEFAULT 0, )"
    R"("sort" integer NOT NULL DEFAULT 0, "create_time" integer NOT NULL DEFAULT 0))",
    R"(CREATE INDEX "c_idx" ON "local_chapter" ("chapter_id","book_id"))",

    R"(CREATE TABLE "local_resources" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("chapter_id" text NOT NULL DEFAULT '', "book_id" text NOT NULL DEFAULT '', )"
    R"("file_name" text NOT NULL DEFAULT '', "sort" integer NOT NULL DEFAULT 0, "size" integer NOT NULL DEFAULT 0, )"
    R"("media_type" integer NOT NULL DEFAULT 0, "enc_type" integer NOT NULL DEFAULT 0, )"
    R"("width" integer NOT NULL DEFAULT 0, "height" integer NOT NULL DEFAULT 0, )"
    R"("create_time" integer NOT NULL DEFAULT 0))",
    R"(CREATE INDEX "r_idx" ON "local_resources" ("chapter_id", "book_id"))",

    R"(CREATE TABLE "message_subject" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("subject" text NOT NULL DEFAULT '', "title" text NOT NULL DEFAULT '', "subtitle" text NOT NULL DEFAULT '', )"
    R"("image_url" text NOT NULL DEFAULT '', "last_notice_time" text NOT NULL DEFAULT '', )"
    R"("last_message_id" integer NOT NULL DEFAULT 0, "unread_num" integer NOT NULL DEFAULT 0, )"
    R"("message_type" integer NOT NULL DEFAULT 0))",

    R"(CREATE TABLE "message_body" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("message_id" integer NOT NULL DEFAULT 0, "title" text NOT NULL DEFAULT '', "subject" text NOT NULL DEFAULT '', )"
    R"("notice_time" text NOT NULL DEFAULT '', "jump_type" integer NOT NULL DEFAULT 0, )"
    R"("jump_param" text NOT NULL DEFAULT '', "content" text NOT NULL DEFAULT '', "image_url" text NOT NULL DEFAULT '', )"
    R"("message_event_type" integer NOT NULL DEFAULT 0, "status" integer NOT NULL DEFAULT 0, )"
    R"("from_user_id" text NOT NULL DEFAULT ''))",
    R"(CREATE INDEX "mb_idx" ON "message_body" ("message_id"))",
};

constexpr const char* kTables[] = {"interface_cache", "local_book",      "local_chapter",
                                   "local_resources", "message_subject", "message_body"};

// The outcome of a job as a value, so that it crosses the thread inside a future.
struct Outcome {
  DbAnswer answer;
  std::optional<DatabaseError> error;
};

// The one thread that owns the connection and runs the jobs in submission order.
class DatabaseThread final : public QThread {
 public:
  DatabaseThread() {
    setObjectName(QStringLiteral("database"));
    start();
  }
  ~DatabaseThread() override {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_one();
    wait();
  }

  void post(std::function<void(std::unique_ptr<SqliteConnection>&)> job) {
    {
      std::lock_guard lock(m_mutex);
      m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
  }

 protected:
  void run() override {
    for (;;) {
      std::function<void(std::unique_ptr<SqliteConnection>&)> job;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) break;  // stopping, with nothing left to do
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      job(m_connection);
    }
    m_connection.reset();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void(std::unique_ptr<SqliteConnection>&)>> m_jobs;
  bool m_stopping = false;
  std::unique_ptr<SqliteConnection> m_connection;  // database thread only
};

DatabaseThread& databaseThread() {
  static DatabaseThread thread;
  return thread;
}

using ConnectionJob = std::function<DbAnswer(std::unique_ptr<SqliteConnection>&)>;

QFuture<Outcome> submit(ConnectionJob job) {
  auto promise = std::make_shared<QPromise<Outcome>>();
  promise->start();
  QFuture<Outcome> future = promise->future();
  databaseThread().post([promise, job = std::move(job)](std::unique_ptr<SqliteConnection>& connection) {
    Outcome outcome;
    try {
      outcome.answer = job(connection);
    } catch (const DatabaseError& e) {
      // Writes that nobody awaits would fail unseen.
      qWarning().noquote() << "database:" << e.message() << "(code" << e.code() << ")";
      outcome.error = e;
    }
    promise->addResult(std::move(outcome));
    promise->finish();
  });
  return future;
}

QCoro::Task<DbAnswer> awaitOutcome(QFuture<Outcome> future) {
  Outcome outcome = co_await future;
  if (outcome.error) throw *outcome.error;
  co_return std::move(outcome.answer);
}

SqliteConnection& opened(std::unique_ptr<SqliteConnection>& connection) {
  if (!connection) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
  return *connection;
}

QCoro::Task<> done(QCoro::Task<DbAnswer> task) { co_await task; }

}  // namespace

QString LocalDatabase::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/databases/") +
         QLatin1String(kFileName);
}

QCoro::Task<> LocalDatabase::init() { return init(defaultPath()); }

// Jobs are made in plain functions: GCC 12 miscompiles lambdas that capture a
// coroutine's parameters.
QCoro::Task<> LocalDatabase::init(const QString& path) {
  return done(awaitOutcome(submit([path](std::unique_ptr<SqliteConnection>& connection) {
    connection.reset();
    auto opening = std::make_unique<SqliteConnection>(path);
    // WAL: a killed process loses no committed transaction and readers never block the writer.
    opening->executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    const DbRows version = opening->query("PRAGMA user_version");
    if (version.empty() || version.front().integer("user_version").value_or(0) == 0) {
      opening->transaction([&] {
        for (const char* statement : kSchema) opening->execute(statement);
        opening->execute("PRAGMA user_version = " + std::to_string(kVersion));
      });
    }
    connection = std::move(opening);
    return DbAnswer{};
  })));
}

QCoro::Task<> LocalDatabase::close() {
  return done(awaitOutcome(submit([](std::unique_ptr<SqliteConnection>& connection) {
    connection.reset();
    return DbAnswer{};
  })));
}

QCoro::Task<> LocalDatabase::clear() {
  for (const char* table : kTables) {
    co_await run([table](SqliteConnection& db) {
      db.executeScript(std::string("DELETE FROM \"") + table + "\"; VACUUM;");
      return DbAnswer{};
    });
  }
  // Compaction shows in the file only once the log is folded back into it.
  co_await run([](SqliteConnection& db) {
    db.executeScript("PRAGMA wal_checkpoint(TRUNCATE);");
    return DbAnswer{};
  });
}

QCoro::Task<DbAnswer> LocalDatabase::run(Job job) {
  return awaitOutcome(submit(
      [job = std::move(job)](std::unique_ptr<SqliteConnection>& connection) { return job(opened(connection)); }));
}

QCoro::Task<qint64> LocalDatabase::commitCount() {
  const DbAnswer answer = co_await run([](SqliteConnection& db) { return DbAnswer{{}, db.commits()}; });
  co_return answer.number;
}
