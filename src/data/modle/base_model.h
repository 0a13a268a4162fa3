#pragma once
// The contract every table model keeps with the generic table access.
//
// A model lists its columns once, in `fields()`: each column's name and the member
// that holds it. From that list come `toDatabase` (the set fields only, an empty
// text counting as set, so that one map serves as insert values, partial update
// values and query by example), `fromDatabase` and the column names that
// statements may use. Local fields stay out of the list and are never stored.

#include "data/service/database/database_types.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

template <typename M, typename T>
struct ModelColumn {
  const char* name;
  std::optional<T> M::*member;
};

template <typename M, typename T>
constexpr ModelColumn<M, T> column(const char* name, std::optional<T> M::*member) {
  return {name, member};
}

template <typename Derived>
class BaseModel {
 public:
  // The table's name (`tableName` of the model: Derived::kTableName).
  static QString tableName() { return QString::fromLatin1(Derived::kTableName); }

  // Lets a model compare field by field (`= default` in the model).
  bool operator==(const BaseModel&) const = default;

  DbFields toDatabase() const {
    DbFields out;
    out.reserve(std::tuple_size_v<std::decay_t<decltype(Derived::fields())>>);
    toDatabase(out);
    return out;
  }
  // The same into `out`, emptied first: a batch reuses one list for all its rows.
  void toDatabase(DbFields& out) const {
    const auto& self = static_cast<const Derived&>(*this);
    out.clear();
    std::apply([&](const auto&... c) { (put(out, c.name, self.*(c.member)), ...); }, Derived::fields());
  }

  // A new model from one row; a column of the wrong type throws DatabaseError.
  static Derived fromDatabase(const DbRow& row) {
    Derived m;
    std::apply([&](const auto&... c) { ((m.*(c.member) = read(row, c.name, m.*(c.member))), ...); }, Derived::fields());
    return m;
  }

  static std::vector<Derived> fromDatabaseList(const DbRows& rows) {
    std::vector<Derived> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) out.push_back(Derived::fromDatabase(row));
    return out;
  }

  // Every column of the table, in the order of `toDatabase`.
  static const auto& columns() {
    static const auto names =
        std::apply([](const auto&... c) { return std::array{std::string_view(c.name)...}; }, Derived::fields());
    return names;
  }
  static bool hasColumn(std::string_view name) {
    const auto& all = columns();
    return std::find(all.begin(), all.end(), name) != all.end();
  }

 private:
  static void put(DbFields& out, const char* name, const std::optional<qint64>& v) {
    if (v) out.push_back({name, *v});
  }
  static void put(DbFields& out, const char* name, const std::optional<QString>& v) {
    if (v) out.push_back({name, *v});
  }
  // A code column: its enum in the model, its number in the table.
  template <typename Code>
  requires std::is_enum_v<Code>
  static void put(DbFields& out, const char* name, const std::optional<Code>& v) {
    if (v) out.push_back({name, static_cast<qint64>(*v)});
  }
  template <typename Code>
  requires std::is_enum_v<Code>
  static std::optional<Code> read(const DbRow& row, const char* name, const std::optional<Code>&) {
    const std::optional<qint64> number = row.integer(name);
    if (!number) return std::nullopt;
    return static_cast<Code>(*number);
  }
  static std::optional<qint64> read(const DbRow& row, const char* name, const std::optional<qint64>&) {
    return row.integer(name);
  }
  static std::optional<QString> read(const DbRow& row, const char* name, const std::optional<QString>&) {
    return row.text(name);
  }
};
