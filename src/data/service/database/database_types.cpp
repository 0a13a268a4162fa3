/*
 * Reads typed values out of result rows and classifies SQLite failures by their code. Both typed
 * getters look a column up by name and share one throwing helper for a wrong type.
 */
#include "data/service/database/database_types.h"

#include <sqlite3.h>

namespace {

const char* kindOf(const DbValue& v) {
  // The numbers follow the order of alternatives in DbValue; reordering that variant would
  // mislabel the error text.
  switch (v.index()) {
    case 1:
      return "an integer";
    case 2:
      return "a real";
    case 3:
      return "a text";
    case 4:
      return "a blob";
    default:
      return "null";
  }
}

[[noreturn]] void mismatch(std::string_view column, const DbValue& v, const char* expected) {
  throw DatabaseError(SQLITE_MISMATCH, QStringLiteral("column %1 holds %2, not %3")
                                           .arg(QString::fromUtf8(column.data(), qsizetype(column.size())),
                                                QLatin1String(kindOf(v)), QLatin1String(expected)));
}

}  // namespace

DatabaseError::DatabaseError(int code, const QString& message, During during)
    : std::runtime_error(message.toStdString()), m_code(code), m_during(during) {}

bool DatabaseError::locked() const {
  // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) gives 5,
  // SQLITE_BUSY.
  const int primary = m_code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool DatabaseError::damaged() const {
  const int primary = m_code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The first of duplicate names wins, and the pointer lasts only as long as the row's values.
const DbValue* DbRow::find(std::string_view column) const {
  const std::vector<std::string>& names = *m_names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == column) return &m_values[i];
  }
  return nullptr;
}

std::optional<qint64> DbRow::integer(std::string_view column) const {
  const DbValue* v = find(column);
  if (!v || std::holds_alternative<std::monostate>(*v)) return std::nullopt;
  if (const qint64* i = std::get_if<qint64>(v)) return *i;
  // A real such as 2.0 also ends here, since no conversion is tried.
  mismatch(column, *v, "an integer");
}

std::optional<QString> DbRow::text(std::string_view column) const {
  const DbValue* v = find(column);
  if (!v || std::holds_alternative<std::monostate>(*v)) return std::nullopt;
  if (const QString* s = std::get_if<QString>(v)) return *s;
  mismatch(column, *v, "a text");
}
