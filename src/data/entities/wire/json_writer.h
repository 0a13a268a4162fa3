#pragma once
// Writing forms: a JSON object whose keys come in the order they are written,
// every key present, an empty field written as null. Included by the records'
// sources only.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace wire {

using Json = nlohmann::ordered_json;

// JSON text of a writing form. Never throws: text that is not UTF-8 (only a
// caller's own `any` value can hold such) is written with replacement characters.
std::string dump(const Json& value);

class Writer {
 public:
  Writer();

  Writer& text(std::string_view key, const std::optional<QString>& value);
  Writer& integer(std::string_view key, const std::optional<qint64>& value);
  Writer& boolean(std::string_view key, const std::optional<bool>& value);
  // The ISO 8601 text of the UTC instant with milliseconds and a Z; an empty date as "".
  Writer& date(std::string_view key, const std::optional<QDateTime>& value);
  Writer& value(std::string_view key, Json value);
  Writer& null(std::string_view key);
  Writer& texts(std::string_view key, const QStringList& values);
  Writer& texts(std::string_view key, const std::optional<QStringList>& values);
  Writer& integers(std::string_view key, const std::optional<QList<qint64>>& values);
  Writer& textTable(std::string_view key, const QMap<QString, QString>& table);

  template <class T>
  Writer& record(std::string_view key, const T& record) {
    return value(key, record.toJson());
  }
  template <class T>
  Writer& record(std::string_view key, const std::optional<T>& record) {
    return record ? value(key, record->toJson()) : null(key);
  }
  template <class T>
  Writer& records(std::string_view key, const QList<T>& records) {
    Json list = Json::array();
    for (const T& record : records) list.push_back(record.toJson());
    return value(key, std::move(list));
  }
  template <class T>
  Writer& records(std::string_view key, const std::optional<QList<T>>& records) {
    return records ? this->records(key, *records) : null(key);
  }

  Json take() { return std::move(object_); }

 private:
  Json object_;
};

}  // namespace wire
