#include "data/service/database/local_database.h"

#include "data/service/database/database_notice.h"
#include "data/service/database/sqlite_connection.h"
#include "platform/clock.h"
#include "platform/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <sqlite3.h>

#include <algorithm>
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
    R"("sort" integer NOT NULL DEFAULT 0, "create_time" integer NOT NULL DEFAULT 0, )"
    R"("failure" text NOT NULL DEFAULT ''))",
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

// Columns that came after the first files were made: added to a file that lacks them.
struct LaterColumn {
  const char* table;
  const char* name;
  const char* definition;
};
constexpr LaterColumn kLaterColumns[] = {{"local_chapter", "failure", R"(text NOT NULL DEFAULT '')"}};

void addLaterColumns(SqliteConnection& db) {
  for (const LaterColumn& later : kLaterColumns) {
    const DbRows columns = db.query(std::string("PRAGMA table_info(\"") + later.table + "\")");
    const bool present = std::any_of(columns.begin(), columns.end(), [&](const DbRow& column) {
      return column.text("name") == QLatin1String(later.name);
    });
    // A file without the table at all is not ours to mend here.
    if (present || columns.empty()) continue;
    db.execute(std::string("ALTER TABLE \"") + later.table + "\" ADD COLUMN \"" + later.name + "\" " +
               later.definition);
  }
}

constexpr const char* kAllTables[] = {"interface_cache", "local_book",      "local_chapter",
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

// The damaged file moved aside by the last open, told once.
std::mutex g_keptMutex;
std::optional<QString> g_keptDamaged;

void remember(const QString& kept) {
  std::lock_guard lock(g_keptMutex);
  g_keptDamaged = kept;
}

// Whether a failed write was for want of space: SQLite says so itself only for
// some of the writes it makes (not for its shared-memory file, for one).
bool isFull(int code, const QString& path) {
  if ((code & 0xff) == SQLITE_FULL) return true;
  if ((code & 0xff) != SQLITE_IOERR && (code & 0xff) != SQLITE_CANTOPEN) return false;
  const qint64 free = platform::OutputFile::freeBytes(QFileInfo(path).absolutePath());
  return free >= 0 && free < 64 * 1024;
}

bool isUnwritable(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_IOERR;
}

// What became of the file that was there, for the end of a message.
QString fateOf(const std::optional<QString>& kept) {
  return kept ? QStringLiteral("损坏的原文件已保存为 %1。").arg(*kept) : QStringLiteral("原文件没有改动。");
}

[[noreturn]] void failUnwritable(int code, const QString& path, const std::optional<QString>& kept = {}) {
  throw DatabaseError(
      code,
      QStringLiteral("无法写入本地数据库 %1，请检查这个文件和它所在的文件夹是否可以写入，然后重新启动。").arg(path) +
          fateOf(kept));
}

[[noreturn]] void failFull(int code, const QString& path, const std::optional<QString>& kept = {}) {
  throw DatabaseError(
      code, QStringLiteral("磁盘空间不足，无法打开本地数据库 %1，请清理磁盘空间后重新启动。").arg(path) + fateOf(kept));
}

// Whether the file is shorter than its own header says: cut off mid-file. SQLite
// would open it and fail only when a missing page is read. Not while a log is
// beside it: a checkpoint cut short by a kill leaves the file short, and the
// log makes it whole again.
bool isCutShort(const QString& path) {
  if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return false;
  const auto number = [&](int at, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(header[at + i]);
    return v;
  };
  quint64 pageSize = number(16, 2);
  if (pageSize == 1) pageSize = 65536;
  const quint64 pages = number(28, 4);
  // The page count is valid only while the change counter matches its "valid for" field.
  if (pages == 0 || number(24, 4) != number(92, 4)) return false;
  return quint64(file.size()) < pages * pageSize;
}

// Moves the damaged database (file or whatever is in its place) and its log
// files aside under a dated name; answers the new name.
QString keepDamaged(const QString& path) {
  const QString stamp = platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = path + QStringLiteral(".damaged-") + stamp;
  for (int n = 1; QFileInfo::exists(target); ++n) target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  if (!QDir().rename(path, target)) failUnwritable(SQLITE_CANTOPEN, path);
  // A log left beside would be replayed into the new database.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const QString log = path + QLatin1String(suffix);
    if (QFileInfo::exists(log) && !QFile::rename(log, target + QLatin1String(suffix))) QFile::remove(log);
  }
  qWarning().noquote() << "database: damaged file kept as" << target;
  return target;
}

std::unique_ptr<SqliteConnection> openAt(const QString& path) {
  auto opening = std::make_unique<SqliteConnection>(path);
  // A new file holds nothing to lose: it is turned to WAL and given its tables
  // without waiting for the disk, which took tens of milliseconds of the first
  // start. Torn by a power cut, it reads as damaged and is made again; its tables
  // lost, it has no version and they are made again.
  const DbRows pages = opening->query("PRAGMA page_count");
  const bool fresh = pages.empty() || pages.front().integer("page_count").value_or(0) == 0;
  if (fresh) opening->executeScript("PRAGMA synchronous=OFF;");
  // WAL: a killed process loses no committed transaction and readers never block the writer.
  opening->executeScript("PRAGMA journal_mode=WAL;");
  const DbRows version = opening->query("PRAGMA user_version");
  if (version.empty() || version.front().integer("user_version").value_or(0) == 0) {
    opening->transaction([&] {
      for (const char* statement : kSchema) opening->execute(statement);
      opening->execute("PRAGMA user_version = " + std::to_string(LocalDatabase::kVersion));
    });
  } else {
    // Damage inside the file (an index's page overwritten, the header intact) would
    // show only where a later statement reads it, failing a user's import or
    // download: found now, the file is set aside as any other damaged one.
    const DbRows check = opening->query("PRAGMA quick_check");
    const QString verdict = check.empty() ? QString() : check.front().text("quick_check").value_or(QString());
    if (check.size() != 1 || verdict != QLatin1String("ok"))
      throw DatabaseError(SQLITE_CORRUPT, QStringLiteral("the database failed its check: ") + verdict);
  }
  opening->executeScript("PRAGMA synchronous=NORMAL;");
  if (sqlite3_db_readonly(opening->handle(), "main") == 1) failUnwritable(SQLITE_READONLY, path);
  addLaterColumns(*opening);
  // The write lock, taken once and let go: a file another program keeps locked
  // for writing is found here, where the start waits for it, rather than at the
  // engines' first write.
  opening->transaction([] {});
  return opening;
}

// Opens the database; a damaged one (not a database, cut short, a folder in its
// place) is kept aside and a new one made. An unwritable or full location fails
// with a message for the user and leaves the file as it was.
std::unique_ptr<SqliteConnection> openOrRecover(const QString& path) {
  const QFileInfo info(path);
  const bool inTheWay = (info.exists() && !info.isFile()) || (info.isFile() && isCutShort(path));
  std::optional<QString> kept;
  if (inTheWay) kept = keepDamaged(path);
  std::unique_ptr<SqliteConnection> connection;
  try {
    connection = openAt(path);
  } catch (const DatabaseError& error) {
    if (isFull(error.code(), path)) failFull(error.code(), path, kept);
    if (!error.damaged() || kept) {
      if (isUnwritable(error.code())) failUnwritable(error.code(), path, kept);
      throw;
    }
    kept = keepDamaged(path);
    try {
      connection = openAt(path);
    } catch (const DatabaseError& again) {
      if (isFull(again.code(), path)) failFull(again.code(), path, kept);
      if (isUnwritable(again.code())) failUnwritable(again.code(), path, kept);
      throw;
    }
  }
  if (kept) remember(*kept);
  return connection;
}

// Damage met by a statement of the run: the file is set aside and a new one
// made, as at start, and the interface hears of it.
void replaceDamaged(std::unique_ptr<SqliteConnection>& connection) {
  const QString path = connection->path();
  connection.reset();
  try {
    remember(keepDamaged(path));
    DatabaseNotice::reportDamageKept();
    connection = openAt(path);
  } catch (const DatabaseError& error) {
    qWarning().noquote() << "database: the damaged file could not be replaced:" << error.message();
    DatabaseNotice::reportWriteFailed(error.message());
  }
}

// What a failed statement means beyond its caller: damage is mended as above; a
// write that did not land is told, unless for want of space, which is told on its own.
void afterFailure(std::unique_ptr<SqliteConnection>& connection, const DatabaseError& error) {
  if (error.damaged() && connection) {
    replaceDamaged(connection);
  } else if (error.duringWrite() && (error.code() & 0xff) != SQLITE_FULL) {
    DatabaseNotice::reportWriteFailed(error.message());
  }
}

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
    connection = openOrRecover(path);
    return DbAnswer{};
  })));
}

std::optional<QString> LocalDatabase::takeKeptDamaged() {
  std::lock_guard lock(g_keptMutex);
  return std::exchange(g_keptDamaged, std::nullopt);
}

QCoro::Task<> LocalDatabase::close() {
  return done(awaitOutcome(submit([](std::unique_ptr<SqliteConnection>& connection) {
    connection.reset();
    return DbAnswer{};
  })));
}

QCoro::Task<> LocalDatabase::clear() {
  for (const char* table : kAllTables) {
    Job emptyTable = [table](SqliteConnection& db) {
      db.executeScript(std::string("DELETE FROM \"") + table + "\"; VACUUM;");
      return DbAnswer{};
    };
    co_await run(std::move(emptyTable));
  }
  // Compaction shows in the file only once the log is folded back into it.
  co_await run([](SqliteConnection& db) {
    db.executeScript("PRAGMA wal_checkpoint(TRUNCATE);");
    return DbAnswer{};
  });
}

QCoro::Task<DbAnswer> LocalDatabase::run(Job job) {
  return awaitOutcome(submit([job = std::move(job)](std::unique_ptr<SqliteConnection>& connection) {
    try {
      return job(opened(connection));
    } catch (const DatabaseError& error) {
      afterFailure(connection, error);
      throw;
    }
  }));
}

QCoro::Task<qint64> LocalDatabase::commitCount() {
  const DbAnswer answer = co_await run([](SqliteConnection& db) { return DbAnswer{{}, db.commits()}; });
  co_return answer.number;
}
