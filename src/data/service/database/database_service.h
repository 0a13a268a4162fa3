#pragma once
// Generic access to the tables through their models. An example is a model whose
// set fields are the conditions: "1=1", then " AND " column " = ?" for each set
// field in the model's order, every value bound. Table and column names come only
// from the models. Every operation runs on the database thread in submission
// order and is awaited with co_await; failures throw DatabaseError.

#include "data/modle/base_model.h"
#include "data/modle/local_message_subject.h"
#include "data/service/database/local_database.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

class DatabaseService {
 public:
  // The condition text and its values for an example's fields.
  struct Conditions {
    std::string text;
    std::vector<DbValue> args;
  };
  static Conditions conditionsOf(const DbFields& example);
  // "(col = ? or col = ? ...)" for each value, or " 1=1 " without values, then the example's terms.
  static Conditions inConditionsOf(std::string_view column, const std::vector<DbValue>& values,
                                   const DbFields& example);

  // Rows matching the example; `columns` limits what is read (all when empty);
  // `lastSql` (a constant of the caller, such as an ORDER BY clause) follows the conditions.
  template <typename M>
  static QCoro::Task<std::vector<M>> selectList(M example, QStringList columns = {}, std::string lastSql = {}) {
    const DbRows rows = co_await select(M::kTableName, example.toDatabase(), checked<M>(columns), lastSql, 0);
    co_return M::fromDatabaseList(rows);
  }

  template <typename M>
  static QCoro::Task<std::optional<M>> selectOne(M example, QStringList columns = {}) {
    const DbRows rows = co_await select(M::kTableName, example.toDatabase(), checked<M>(columns), {}, 1);
    if (rows.empty()) co_return std::nullopt;
    co_return M::fromDatabase(rows.front());
  }

  // Inserts the model's set fields; a row colliding with a unique index is
  // replaced. Returns the new row's id.
  template <typename M>
  static QCoro::Task<qint64> insert(M model) {
    return insertFields(M::kTableName, model.toDatabase());
  }

  // Sets the model's set fields on the row "id = ?"; returns the rows changed.
  template <typename M>
  static QCoro::Task<qint64> updateById(qint64 id, M model) {
    return updateFields(M::kTableName, model.toDatabase(), {{"id", id}});
  }

  // Sets the values model's set fields on the rows matching the where-example.
  template <typename M>
  static QCoro::Task<qint64> update(M where, M values) {
    return updateFields(M::kTableName, values.toDatabase(), where.toDatabase());
  }

  // Updates the row matching the where-example, or inserts the model when none
  // does. Returns the found row (its id only), or none when the model was inserted.
  // Both steps run as one job, so no other statement comes between them. The set
  // fields of `onInsert` are written with a new row only (a creation time).
  template <typename M>
  static QCoro::Task<std::optional<M>> saveOrUpdate(M where, M model, M onInsert = {}) {
    const std::optional<DbRow> found =
        co_await saveFields(M::kTableName, where.toDatabase(), model.toDatabase(), true, onInsert.toDatabase());
    if (!found) co_return std::nullopt;
    M row;
    row.id = found->integer("id");
    co_return row;
  }

  // As saveOrUpdate, but answers the whole row as it was before the update.
  template <typename M>
  static QCoro::Task<std::optional<M>> saveOrUpdateFound(M where, M model) {
    const std::optional<DbRow> found =
        co_await saveFields(M::kTableName, where.toDatabase(), model.toDatabase(), true, {}, true);
    if (!found) co_return std::nullopt;
    co_return M::fromDatabase(*found);
  }

  // Inserts the model only when no row matches the where-example; true when inserted.
  template <typename M>
  static QCoro::Task<bool> saveIfNotExist(M where, M model) {
    const std::optional<DbRow> found =
        co_await saveFields(M::kTableName, where.toDatabase(), model.toDatabase(), false);
    co_return !found.has_value();
  }

  template <typename M>
  static QCoro::Task<qint64> count(M example) {
    return countFields(M::kTableName, example.toDatabase());
  }

  // The unread messages of the matching threads (rows with unread_num > 0).
  static QCoro::Task<qint64> sum(LocalMessageSubject example);

  // Rows whose `column` equals one of `values` and that match the example.
  template <typename M>
  static QCoro::Task<std::vector<M>> selectIn(M example, std::vector<DbValue> values, QString column) {
    QStringList asked;  // named: GCC 12 cannot copy a braced list into a coroutine frame
    asked << column;
    std::string name = checked<M>(asked).front();
    const DbRows rows =
        co_await selectInFields(M::kTableName, std::move(name), std::move(values), example.toDatabase());
    co_return M::fromDatabaseList(rows);
  }

  // Deletes the matching rows; returns their number.
  template <typename M>
  static QCoro::Task<qint64> remove(M example) {
    return removeFields(M::kTableName, example.toDatabase());
  }

  // Plain inserts (no replace) of every row, committed once: all rows land or none.
  template <typename M>
  static QCoro::Task<> insertBatch(std::vector<M> rows) {
    std::vector<DbFields> fields;
    fields.reserve(rows.size());
    for (const M& row : rows) fields.push_back(row.toDatabase());
    return insertBatchFields(M::kTableName, std::move(fields));
  }

  // A statement of the caller's own (a constant text) with bound values.
  static QCoro::Task<DbRows> rawQuery(std::string sql, std::vector<DbValue> args = {});

 private:
  // The requested columns, each one of the model's; DatabaseError for any other name.
  template <typename M>
  static std::vector<std::string> checked(const QStringList& columns) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(columns.size()));
    for (const QString& c : columns) {
      std::string name = c.toStdString();
      if (!M::hasColumn(name)) unknownColumn(M::kTableName, c);
      out.push_back(std::move(name));
    }
    return out;
  }
  [[noreturn]] static void unknownColumn(const char* table, const QString& column);

  static QCoro::Task<DbRows> select(const char* table, DbFields example, std::vector<std::string> columns,
                                    std::string lastSql, int maxRows);
  static QCoro::Task<DbRows> selectInFields(const char* table, std::string column, std::vector<DbValue> values,
                                            DbFields example);
  static QCoro::Task<qint64> insertFields(const char* table, DbFields fields);
  static QCoro::Task<qint64> updateFields(const char* table, DbFields values, DbFields where);
  // Finds the first row matching `where` (its id, or every column with `wholeRow`) and
  // updates it when `updateFound`; inserts `model` with `onInsert` when none matches.
  static QCoro::Task<std::optional<DbRow>> saveFields(const char* table, DbFields where, DbFields model,
                                                      bool updateFound, DbFields onInsert = {}, bool wholeRow = false);
  static QCoro::Task<qint64> countFields(const char* table, DbFields example);
  static QCoro::Task<qint64> removeFields(const char* table, DbFields example);
  static QCoro::Task<> insertBatchFields(const char* table, std::vector<DbFields> rows);
};
