#pragma once
// One open SQLite database, used on the database thread only: statements with
// bound values (never spliced), a cache of prepared statements, transactions,
// and errors as DatabaseError with SQLite's extended codes.

#include "data/service/database/database_types.h"

#include <QStringEncoder>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection {
 public:
  // How long a statement waits for another connection's lock before it fails
  // busy, in the clock's time: the first moment of a wait is told
  // (DatabaseNotice::lockWaitBegan), so a start that waits can say so.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens (creating when missing) the file; throws DatabaseError.
  explicit SqliteConnection(const QString& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Rows of a statement; at most `maxRows` when it is positive.
  DbRows query(std::string_view sql, const std::vector<DbValue>& args = {}, int maxRows = 0);
  // Runs a statement that answers no rows; returns the rows it changed.
  qint64 execute(std::string_view sql, const std::vector<DbValue>& args = {});
  // Runs several statements of one text, without values.
  void executeScript(const std::string& sql);
  qint64 lastInsertRowId() const;

  // A cached statement run again and again with new values: the batch insert's
  // path, which looks it up once for thousands of rows. Valid until the next
  // `statement`, `query` or `execute` of the connection.
  class Statement {
   public:
    // Binds the row's values (one per parameter, in order) and steps once.
    void run(const DbFields& row);

   private:
    friend class SqliteConnection;
    Statement(SqliteConnection& db, sqlite3_stmt* s) : m_db(&db), m_statement(s) {}
    SqliteConnection* m_db;
    sqlite3_stmt* m_statement;
  };
  Statement statement(std::string_view sql) { return Statement(*this, prepared(sql)); }

  // Runs `work` inside one transaction: committed when it returns, rolled back when it throws.
  void transaction(const std::function<void()>& work);

  // Transactions committed since opening (the batch writes count one each).
  qint64 commits() const { return m_commits; }
  sqlite3* handle() const { return m_db; }
  const QString& path() const { return m_path; }

 private:
  sqlite3_stmt* prepared(std::string_view sql);
  void bind(sqlite3_stmt* s, int at, const DbValue& value);
  [[noreturn]] void fail(int code, DatabaseError::During during = DatabaseError::During::read) const;
  static int onBusy(void* self, int attempts);

  QString m_path;
  sqlite3* m_db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> m_statements;
  qint64 m_commits = 0;
  qint64 m_busySinceMs = 0;
  QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
  // The texts bound, by parameter; growing it moves none, so a text bound stays where it is.
  std::deque<std::string> m_utf8;
};
