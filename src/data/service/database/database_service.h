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

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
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
  // The rows become models on the database thread.
  template <typename M>
  static QCoro::Task<std::vector<M>> selectList(M example, QStringList columns = {}, std::string lastSql = {}) {
    co_return co_await models<M>(selectStatement(M::kTableName, example.toDatabase(), checked<M>(columns), lastSql), 0);
  }

  // As selectList, answering what `shape` makes of the rows, also on the database
  // thread: a caller that sorts, filters or compares many rows spends no
  // interface-thread time on it. `shape` must use only what it holds.
  template <typename M, typename T>
  static QCoro::Task<T> selectListAs(M example, std::function<T(std::vector<M>)> shape, std::string lastSql = {}) {
    co_return co_await models<M, T>(selectStatement(M::kTableName, example.toDatabase(), {}, lastSql), 0,
                                    std::move(shape));
  }

  template <typename M>
  static QCoro::Task<std::optional<M>> selectOne(M example, QStringList columns = {}) {
    std::vector<M> rows =
        co_await models<M>(selectStatement(M::kTableName, example.toDatabase(), checked<M>(columns), {}), 1);
    if (rows.empty()) co_return std::nullopt;
    co_return std::move(rows.front());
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
    const std::string name = checked<M>(asked).front();
    co_return co_await models<M>(selectInStatement(M::kTableName, name, values, example.toDatabase()), 0);
  }

  // Deletes the matching rows; returns their number.
  template <typename M>
  static QCoro::Task<qint64> remove(M example) {
    return removeFields(M::kTableName, example.toDatabase());
  }

  // Plain inserts (no replace) of every row, committed once: all rows land or none.
  template <typename M>
  static QCoro::Task<> insertBatch(std::vector<M> rows) {
    const size_t count = rows.size();
    // Each row becomes fields on the database thread, one at a time, as it is bound.
    return insertBatchFields(M::kTableName, count,
                             [rows = std::move(rows)](size_t i, DbFields& out) { rows[i].toDatabase(out); });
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

  // A SELECT of the table's rows (all columns when `columns` is empty) and its values.
  static Conditions selectStatement(const char* table, const DbFields& example, const std::vector<std::string>& columns,
                                    const std::string& lastSql);
  static Conditions selectInStatement(const char* table, std::string_view column, const std::vector<DbValue>& values,
                                      const DbFields& example);
  // Runs the statement (at most `maxRows` rows, 0 for all) on the database thread.
  static DbRows query(SqliteConnection& db, const Conditions& statement, int maxRows);

  template <typename M, typename T = std::vector<M>>
  static QCoro::Task<T> models(Conditions statement, int maxRows, std::function<T(std::vector<M>)> shape = {}) {
    return LocalDatabase::compute<T>(
        [statement = std::move(statement), maxRows, shape = std::move(shape)](SqliteConnection& db) -> T {
          std::vector<M> rows = M::fromDatabaseList(query(db, statement, maxRows));
          if constexpr (std::is_same_v<T, std::vector<M>>) {
            if (!shape) return rows;
          }
          return shape(std::move(rows));
        });
  }
  static QCoro::Task<qint64> insertFields(const char* table, DbFields fields);
  static QCoro::Task<qint64> updateFields(const char* table, DbFields values, DbFields where);
  // Finds the first row matching `where` (its id, or every column with `wholeRow`) and
  // updates it when `updateFound`; inserts `model` with `onInsert` when none matches.
  static QCoro::Task<std::optional<DbRow>> saveFields(const char* table, DbFields where, DbFields model,
                                                      bool updateFound, DbFields onInsert = {}, bool wholeRow = false);
  static QCoro::Task<qint64> countFields(const char* table, DbFields example);
  static QCoro::Task<qint64> removeFields(const char* table, DbFields example);
  static QCoro::Task<> insertBatchFields(const char* table, size_t count,
                                         std::function<void(size_t, DbFields&)> fieldsOfRow);
};
