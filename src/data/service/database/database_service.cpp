/*
 * Turns tables and field lists into SQL with ? placeholders and runs it in jobs on LocalDatabase.
 * A field list serves either as the values to write or as an example, where each field becomes one
 * equality term of the WHERE. The operations move their statement or fields into a job, and the
 * small coroutines then take the number, the rows or the first row out of its DbAnswer. Values are
 * bound, never written into the text, so arguments must stand in the order of their placeholders.
 */
#include "data/service/database/database_service.h"

#include "data/service/database/sqlite_connection.h"

#include <sqlite3.h>

namespace {

// Quoting lets a column bear an SQL keyword as its name. The name is copied as it is, so it must
// hold no double quote itself.
void appendQuoted(std::string& sql, std::string_view name) {
  sql += '"';
  sql += name;
  sql += '"';
}

// The verb must end in a space, as the table follows directly. Fields a and b give: INSERT INTO
// "t" ("a", "b") VALUES (?, ?).
std::string insertSql(const char* verb, const char* table, const DbFields& fields) {
  std::string sql = verb;
  appendQuoted(sql, table);
  // SQLite takes no empty column list, so a row without fields needs this form.
  if (fields.empty()) return sql + " DEFAULT VALUES";
  sql += " (";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) sql += ", ";
    appendQuoted(sql, fields[i].column);
  }
  sql += ") VALUES (";
  for (size_t i = 0; i < fields.size(); ++i) sql += i ? ", ?" : "?";
  sql += ')';
  return sql;
}

std::vector<DbValue> valuesOf(const DbFields& fields) {
  std::vector<DbValue> values;
  values.reserve(fields.size());
  for (const DbField& f : fields) values.push_back(f.value);
  return values;
}

// Order counts: a, b and b, a are different shapes, because values are bound by position.
bool sameColumns(const DbFields& a, const DbFields& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const DbField& x, const DbField& y) {
           return x.column == y.column || std::string_view(x.column) == y.column;
         });
}

// The first value of the first row as an integer; 0 when there is none or it is NULL.
qint64 firstInteger(const DbRows& rows) {
  if (rows.empty() || rows.front().values().empty()) return 0;
  const DbValue& v = rows.front().values().front();
  if (const qint64* i = std::get_if<qint64>(&v)) return *i;
  // A real is cut toward zero, so 2.9 gives 2; text falls through to 0.
  if (const double* d = std::get_if<double>(&v)) return static_cast<qint64>(*d);
  return 0;
}

std::string selectSql(const char* table, const std::vector<std::string>& columns, const std::string& conditions) {
  std::string sql = "SELECT ";
  if (columns.empty()) sql += '*';
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    appendQuoted(sql, columns[i]);
  }
  sql += " FROM ";
  appendQuoted(sql, table);
  sql += " WHERE ";
  sql += conditions;
  return sql;
}

// OR REPLACE first deletes a row that clashes on a unique key, so columns missing from fields take
// their defaults instead of keeping the old values.
qint64 insertRow(SqliteConnection& db, const char* table, const DbFields& fields) {
  db.execute(insertSql("INSERT OR REPLACE INTO ", table, fields), valuesOf(fields));
  return db.lastInsertRowId();
}

qint64 updateRows(SqliteConnection& db, const char* table, const DbFields& values, const DbFields& where) {
  if (values.empty()) return 0;  // nothing to set
  std::string sql = "UPDATE ";
  appendQuoted(sql, table);
  sql += " SET ";
  // The SET values come before those of the WHERE, as their placeholders do: setting a to 1 where
  // id is 7 binds 1, then 7.
  std::vector<DbValue> args = valuesOf(values);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) sql += ", ";
    appendQuoted(sql, values[i].column);
    sql += " = ?";
  }
  DatabaseService::Conditions c = DatabaseService::conditionsOf(where);
  sql += " WHERE " + c.text;
  std::move(c.args.begin(), c.args.end(), std::back_inserter(args));
  return db.execute(sql, args);
}

}  // namespace

DatabaseService::Conditions DatabaseService::conditionsOf(const DbFields& example) {
  // The constant term lets each further one start with AND and keeps the text valid without
  // fields. An empty example therefore matches every row, which for an update or a removal means
  // the whole table.
  Conditions c{"1=1", {}};
  c.args.reserve(example.size());
  for (const DbField& f : example) {
    c.text += " AND ";
    appendQuoted(c.text, f.column);
    // A NULL value matches no row, since = with NULL is not true in SQL.
    c.text += " = ?";
    c.args.push_back(f.value);
  }
  return c;
}

DatabaseService::Conditions DatabaseService::inConditionsOf(std::string_view column, const std::vector<DbValue>& values,
                                                            const DbFields& example) {
  Conditions c;
  if (values.empty()) {
    // An empty list sets no limit: the result is all rows that fit the example, not none.
    c.text = " 1=1 ";
  } else {
    c.text = "(";
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) c.text += " or ";
      appendQuoted(c.text, column);
      c.text += " = ?";
    }
    // AND binds tighter than OR, so without the brackets the example's terms would apply to the
    // last value alone.
    c.text += ')';
  }
  c.args = values;
  Conditions terms = conditionsOf(example);
  // The 3 is the length of the constant term in conditionsOf and must change with it.
  c.text += terms.text.substr(3);  // the example's " AND ..." terms, without its "1=1"
  std::move(terms.args.begin(), terms.args.end(), std::back_inserter(c.args));
  return c;
}

void DatabaseService::unknownColumn(const char* table, const QString& column) {
  throw DatabaseError(SQLITE_ERROR, QStringLiteral("no column %1 in %2").arg(column, QLatin1String(table)));
}

// The operations build their job in a plain function and only await inside small
// coroutines without lambdas: GCC 12 miscompiles a lambda that captures a
// coroutine's by-value parameter (the capture and the parameter share storage).
namespace {

QCoro::Task<DbRows> rowsOf(QCoro::Task<DbAnswer> task) {
  DbAnswer answer = co_await task;
  co_return std::move(answer.rows);
}

QCoro::Task<qint64> numberOf(QCoro::Task<DbAnswer> task) {
  const DbAnswer answer = co_await task;
  co_return answer.number;
}

QCoro::Task<qint64> firstIntegerOf(QCoro::Task<DbAnswer> task) {
  const DbAnswer answer = co_await task;
  co_return firstInteger(answer.rows);
}

QCoro::Task<std::optional<DbRow>> firstRowOf(QCoro::Task<DbAnswer> task) {
  DbAnswer answer = co_await task;
  if (answer.rows.empty()) co_return std::nullopt;
  co_return std::move(answer.rows.front());
}

QCoro::Task<> doneOf(QCoro::Task<DbAnswer> task) { co_await task; }

// The job owns the text and the arguments, because it may run after this plain function has
// returned.
QCoro::Task<DbAnswer> queryJob(std::string sql, std::vector<DbValue> args, int maxRows = 0) {
  return LocalDatabase::run([sql = std::move(sql), args = std::move(args), maxRows](SqliteConnection& db) {
    return DbAnswer{db.query(sql, args, maxRows)};
  });
}

// The verb holds everything before the table, which is why the removal can use this too.
std::string countSql(const char* verb, const char* table, const std::string& conditions) {
  std::string sql = verb;
  appendQuoted(sql, table);
  return sql + " WHERE " + conditions;
}

}  // namespace

DatabaseService::Conditions DatabaseService::selectStatement(const char* table, const DbFields& example,
                                                             const std::vector<std::string>& columns,
                                                             const std::string& lastSql) {
  Conditions c = conditionsOf(example);
  // The added parts hold no placeholder, so the arguments still fit the longer text.
  c.text = selectSql(table, columns, c.text);
  // Comes after the WHERE, the place for an ORDER BY or LIMIT. It must contain no ? because no
  // argument is added for it.
  if (!lastSql.empty()) c.text += ' ' + lastSql;
  return c;
}

DatabaseService::Conditions DatabaseService::selectInStatement(const char* table, std::string_view column,
                                                               const std::vector<DbValue>& values,
                                                               const DbFields& example) {
  Conditions c = inConditionsOf(column, values, example);
  c.text = selectSql(table, {}, c.text);
  return c;
}

DbRows DatabaseService::query(SqliteConnection& db, const Conditions& statement, int maxRows) {
  return db.query(statement.text, statement.args, maxRows);
}

QCoro::Task<qint64> DatabaseService::insertFields(const char* table, DbFields fields) {
  // Only the pointer to the table's name is captured, here and in the other jobs, so the name must
  // outlive the job, as a string literal does.
  return numberOf(LocalDatabase::run([table, fields = std::move(fields)](SqliteConnection& db) {
    return DbAnswer{{}, insertRow(db, table, fields)};
  }));
}

QCoro::Task<qint64> DatabaseService::updateFields(const char* table, DbFields values, DbFields where) {
  return numberOf(
      LocalDatabase::run([table, values = std::move(values), where = std::move(where)](SqliteConnection& db) {
        return DbAnswer{{}, updateRows(db, table, values, where)};
      }));
}

// Looks for a row matching where and, in the same job, inserts one or updates the one found. The
// answer tells which happened: none after an insert, otherwise the row as it was before the write,
// even when updateFound is false and nothing was written.
QCoro::Task<std::optional<DbRow>> DatabaseService::saveFields(const char* table, DbFields where, DbFields model,
                                                              bool updateFound, DbFields onInsert, bool wholeRow) {
  return firstRowOf(LocalDatabase::run([table, where = std::move(where), model = std::move(model), updateFound,
                                        onInsert = std::move(onInsert), wholeRow](SqliteConnection& db) {
    const Conditions c = conditionsOf(where);
    // The id is all the update needs; an empty column list selects every column for callers that
    // want the old row.
    const std::vector<std::string> columns = wholeRow ? std::vector<std::string>{} : std::vector<std::string>{"id"};
    DbRows found = db.query(selectSql(table, columns, c.text), c.args, 1);
    if (found.empty()) {
      DbFields inserted = model;
      // These fields go into a new row only; an update leaves their columns alone, which suits a
      // creation time.
      inserted.insert(inserted.end(), onInsert.begin(), onInsert.end());
      insertRow(db, table, inserted);
      return DbAnswer{};
    }
    // Addressed by id, not by where: if several rows match, only the one found changes.
    if (updateFound) updateRows(db, table, model, {{"id", found.front().integer("id").value_or(0)}});
    return DbAnswer{std::move(found), 0};
  }));
}

QCoro::Task<qint64> DatabaseService::countFields(const char* table, DbFields example) {
  Conditions c = conditionsOf(example);
  return firstIntegerOf(queryJob(countSql("SELECT COUNT(*) FROM ", table, c.text), std::move(c.args)));
}

QCoro::Task<qint64> DatabaseService::sum(LocalMessageSubject example) {
  Conditions c = conditionsOf(example.toDatabase());
  // Counts of 0 or below are left out, so 3, -1 and 2 add up to 5. Without a matching row SUM is
  // NULL, which firstInteger turns into 0.
  std::string sql = "SELECT SUM(\"unread_num\") FROM \"message_subject\" WHERE " + c.text + " and \"unread_num\" > 0";
  return firstIntegerOf(queryJob(std::move(sql), std::move(c.args)));
}

QCoro::Task<qint64> DatabaseService::removeFields(const char* table, DbFields example) {
  Conditions c = conditionsOf(example);
  return numberOf(LocalDatabase::run(
      [sql = countSql("DELETE FROM ", table, c.text), args = std::move(c.args)](SqliteConnection& db) {
        return DbAnswer{{}, db.execute(sql, args)};
      }));
}

QCoro::Task<> DatabaseService::insertBatchFields(const char* table, size_t count,
                                                 std::function<void(size_t, DbFields&)> fieldsOfRow) {
  // The callback is called inside the job, so whatever it refers to must live until the task ends.
  return doneOf(LocalDatabase::run([table, count, fieldsOfRow = std::move(fieldsOfRow)](SqliteConnection& db) {
    db.transaction([&] {
      // Rows with the same columns as the one before share its statement.
      DbFields row;
      DbFields shape;
      std::optional<SqliteConnection::Statement> insert;
      for (size_t i = 0; i < count; ++i) {
        // Nothing here clears row between turns, so the callback must replace what the previous
        // turn left in it.
        fieldsOfRow(i, row);
        // Only the shape just before is remembered: rows with columns a, then a, then b, then a
        // prepare three statements. Keeping rows of one shape together saves that work.
        if (!insert || !sameColumns(row, shape)) {
          // Plain INSERT, unlike insertRow: a clash on a unique key is an error here and replaces
          // nothing.
          insert = db.statement(insertSql("INSERT INTO ", table, row));
          shape = row;
        }
        insert->run(row);
      }
    });
    return DbAnswer{};
  }));
}

// The text runs as given, so args must match its placeholders in number and order.
QCoro::Task<DbRows> DatabaseService::rawQuery(std::string sql, std::vector<DbValue> args) {
  return rowsOf(queryJob(std::move(sql), std::move(args)));
}
