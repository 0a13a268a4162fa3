#include "data/service/database/sqlite_connection.h"

#include "data/service/database/database_notice.h"
#include "platform/clock.h"
#include "platform/disk_full_notice.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <iterator>

namespace {

// Few distinct statements exist (one per model and set of fields); past this
// many something builds statements it should not, and the cache starts over.
constexpr size_t kStatementCacheLimit = 256;

// Resets a cached statement however the step ends. Bindings stay: every use binds
// every parameter again (the count is checked), and nothing steps in between.
struct StatementUse {
  sqlite3_stmt* statement;
  ~StatementUse() { sqlite3_reset(statement); }
};

DbValue columnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<qint64>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, i);
    case SQLITE_TEXT:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    default:
      return std::monostate{};
  }
}

}  // namespace

SqliteConnection::SqliteConnection(const QString& path) : m_path(path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
    sqlite3_close(m_db);
    m_db = nullptr;
    throw DatabaseError(code, message);
  }
  sqlite3_extended_result_codes(m_db, 1);
  // Another connection may hold the file for a moment: another program reading
  // it, or one recovering the log of a copy that was killed. Waiting for it beats
  // failing the start-up or the user's write.
  sqlite3_busy_handler(m_db, &SqliteConnection::onBusy, this);
  sqlite3_commit_hook(
      m_db,
      [](void* self) {
        ++static_cast<SqliteConnection*>(self)->m_commits;
        return 0;
      },
      this);
}

SqliteConnection::~SqliteConnection() {
  for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
  sqlite3_close(m_db);
}

int SqliteConnection::onBusy(void* self, int attempts) {
  auto* db = static_cast<SqliteConnection*>(self);
  const qint64 now = platform::Clock::monotonicMs();
  if (attempts == 0) {
    db->m_busySinceMs = now;
    DatabaseNotice::reportLockWait();
  }
  if (now - db->m_busySinceMs >= kBusyTimeoutMs) return 0;
  // Short sleeps first: most locks are let go within milliseconds.
  constexpr int kPausesMs[] = {1, 2, 5, 10, 20};
  sqlite3_sleep(attempts < int(std::size(kPausesMs)) ? kPausesMs[attempts] : kPausesMs[std::size(kPausesMs) - 1]);
  return 1;
}

void SqliteConnection::fail(int code, DatabaseError::During during) const {
  const int extended = code == SQLITE_OK ? sqlite3_extended_errcode(m_db) : code;
  if ((extended & 0xff) == SQLITE_FULL) platform::DiskFullNotice::report(m_path);
  throw DatabaseError(extended, QString::fromUtf8(sqlite3_errmsg(m_db)), during);
}

sqlite3_stmt* SqliteConnection::prepared(std::string_view sql) {
  if (const auto it = m_statements.find(std::string(sql)); it != m_statements.end()) return it->second;
  if (m_statements.size() >= kStatementCacheLimit) {
    for (auto& [text, statement] : m_statements) sqlite3_finalize(statement);
    m_statements.clear();
  }
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
  if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(m_db));
  if (!statement) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("empty statement"));
  m_statements.emplace(std::string(sql), statement);
  return statement;
}

DbRows SqliteConnection::query(std::string_view sql, const std::vector<DbValue>& args, int maxRows) {
  sqlite3_stmt* s = prepared(sql);
  StatementUse use{s};
  if (sqlite3_bind_parameter_count(s) != static_cast<int>(args.size())) {
    throw DatabaseError(
        SQLITE_RANGE,
        QStringLiteral("%1 values for %2 parameters").arg(args.size()).arg(sqlite3_bind_parameter_count(s)));
  }
  for (size_t i = 0; i < args.size(); ++i) bind(s, static_cast<int>(i) + 1, args[i]);

  DbRows rows;
  DbRow::Names names;
  const int columns = sqlite3_column_count(s);
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW)
      fail(rc, sqlite3_stmt_readonly(s) ? DatabaseError::During::read : DatabaseError::During::write);
    if (!names) {
      auto list = std::make_shared<std::vector<std::string>>();
      for (int c = 0; c < columns; ++c) list->emplace_back(sqlite3_column_name(s, c));
      names = std::move(list);
    }
    std::vector<DbValue> values;
    values.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) values.push_back(columnValue(s, c));
    rows.emplace_back(names, std::move(values));
    if (maxRows > 0 && static_cast<int>(rows.size()) >= maxRows) break;
  }
  return rows;
}

// Values are bound without a copy: blobs are the caller's, which outlive the step.
// Texts go to SQLite as UTF-8, its storage encoding, in a buffer kept per parameter
// and reused by every row: bound as UTF-16, each value would be converted again,
// into a fresh allocation, at every step.
void SqliteConnection::bind(sqlite3_stmt* s, int at, const DbValue& value) {
  int rc = SQLITE_OK;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          rc = sqlite3_bind_null(s, at);
        } else if constexpr (std::is_same_v<T, qint64>) {
          rc = sqlite3_bind_int64(s, at, v);
        } else if constexpr (std::is_same_v<T, double>) {
          rc = sqlite3_bind_double(s, at, v);
        } else if constexpr (std::is_same_v<T, QString>) {
          if (m_utf8.size() < static_cast<size_t>(at)) m_utf8.resize(static_cast<size_t>(at));
          std::string& text = m_utf8[static_cast<size_t>(at) - 1];
          text.resize(static_cast<size_t>(m_encoder.requiredSpace(v.size())));
          char* end = m_encoder.appendToBuffer(text.data(), v);
          rc = sqlite3_bind_text(s, at, text.data(), static_cast<int>(end - text.data()), SQLITE_STATIC);
        } else {
          rc = sqlite3_bind_blob(s, at, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
        }
      },
      value);
  if (rc != SQLITE_OK) fail(rc);
}

void SqliteConnection::Statement::run(const DbFields& row) {
  StatementUse use{m_statement};
  if (sqlite3_bind_parameter_count(m_statement) != static_cast<int>(row.size())) {
    throw DatabaseError(SQLITE_RANGE, QStringLiteral("values do not match the statement"));
  }
  for (size_t i = 0; i < row.size(); ++i) m_db->bind(m_statement, static_cast<int>(i) + 1, row[i].value);
  const int rc = sqlite3_step(m_statement);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) m_db->fail(rc, DatabaseError::During::write);
}

qint64 SqliteConnection::execute(std::string_view sql, const std::vector<DbValue>& args) {
  query(sql, args);
  return sqlite3_changes64(m_db);
}

void SqliteConnection::executeScript(const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    if ((rc & 0xff) == SQLITE_FULL) platform::DiskFullNotice::report(m_path);
    throw DatabaseError(sqlite3_extended_errcode(m_db), message, DatabaseError::During::write);
  }
}

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

void SqliteConnection::transaction(const std::function<void()>& work) {
  execute("BEGIN IMMEDIATE");
  try {
    work();
    execute("COMMIT");
  } catch (const DatabaseError& error) {
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Whatever step failed, the transaction's writes did not land.
    throw DatabaseError(error.code(), error.message(), DatabaseError::During::write);
  } catch (...) {
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}
