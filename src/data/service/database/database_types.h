#pragma once
// Values, rows and errors of the local database, shared by the table models and
// the SQLite layer. Plain values only: rows travel between the database thread
// and their callers.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// NULL, INTEGER, REAL, TEXT, BLOB.
using DbValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// One column of a model: its name, always a literal of the model, and its value.
struct DbField {
  const char* column;
  DbValue value;
};
using DbFields = std::vector<DbField>;

// A failed statement, with SQLite's extended result code and message; also a
// value of the wrong type in a column (code SQLITE_MISMATCH).
class DatabaseError : public std::runtime_error {
 public:
  enum class During { read, write };
  DatabaseError(int code, const QString& message, During during = During::read);
  int code() const { return m_code; }
  QString message() const { return QString::fromUtf8(what()); }

  // Whether what failed would have changed the file (a statement that writes, a transaction).
  bool duringWrite() const { return m_during == During::write; }
  // Another connection held the file for longer than the wait (busy or locked).
  bool locked() const;
  // The file is no database, or its pages are damaged.
  bool damaged() const;

 private:
  int m_code;
  During m_during;
};

// One row of an answer: values by column name, in the order of the statement.
class DbRow {
 public:
  using Names = std::shared_ptr<const std::vector<std::string>>;
  DbRow(Names names, std::vector<DbValue> values) : m_names(std::move(names)), m_values(std::move(values)) {}

  const std::vector<std::string>& names() const { return *m_names; }
  const std::vector<DbValue>& values() const { return m_values; }
  // nullptr when the statement read no such column.
  const DbValue* find(std::string_view column) const;

  // A column as integer or text: empty when absent or NULL; DatabaseError when it
  // holds a value of another type.
  std::optional<qint64> integer(std::string_view column) const;
  std::optional<QString> text(std::string_view column) const;

 private:
  Names m_names;
  std::vector<DbValue> m_values;
};
using DbRows = std::vector<DbRow>;
