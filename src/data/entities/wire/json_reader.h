#pragma once
// Typed reading of server JSON into records. Every key is read with its exact
// JSON type: text is never a number, an integer is never a real. The first
// fault stops the record: later reads do nothing and finish() hands back that
// fault, so the caller gets the record or the error, never a mix.
//
// Included by the records' sources only; their headers need json_fwd.h.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/entities/wire/decoded.h"

namespace wire {

using Json = nlohmann::ordered_json;

// Server bytes to JSON. Deeper nesting than any answer of the service needs is
// refused here, because copying, writing and decoding JSON recurse per level.
inline constexpr int kMaxJsonDepth = 256;
Decoded<Json> parse(std::string_view bytes);

// What a decoder does with a null (or missing) object.
enum class AbsentObject { EmptyRecord, Fails };

const char* typeName(const Json& value);
// The error of `inner` seen from the object that holds it under `key` / at `index`.
DecodeError underKey(std::string_view key, const DecodeError& inner);
DecodeError atIndex(std::size_t index, const DecodeError& inner);

class Reader {
 public:
  Reader(const Json& json, AbsentObject absent);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void text(std::string_view key, std::optional<QString>& out);
  void integer(std::string_view key, std::optional<qint64>& out);
  // An integer code kept as its enum, read as an integer is.
  template <class Code>
  requires std::is_enum_v<Code>
  void code(std::string_view key, std::optional<Code>& out) {
    std::optional<qint64> wire;
    integer(key, wire);
    out.reset();
    if (wire) out = static_cast<Code>(*wire);
  }
  // A missing key or null fails like a wrong type.
  void requiredInteger(std::string_view key, qint64& out);
  void boolean(std::string_view key, std::optional<bool>& out);
  // A missing key or null reads as false.
  void flag(std::string_view key, bool& out);
  // ISO 8601 date-time text; a missing key, null or "" leave the date empty.
  void date(std::string_view key, std::optional<QDateTime>& out);
  // Any JSON value, kept as it is (null when missing).
  void any(std::string_view key, Json& out);
  // A list of texts; a missing key or null gives an empty list.
  void texts(std::string_view key, QStringList& out);
  void requiredTexts(std::string_view key, QStringList& out);
  // An object of texts; a missing key or null gives an empty table.
  void textTable(std::string_view key, QMap<QString, QString>& out);
  // An object whose values of any type are kept by their text form (3 -> "3").
  void textFormTable(std::string_view key, QMap<QString, QString>& out);

  // A nested record, always filled: a missing key decodes an absent object.
  template <class T>
  void object(std::string_view key, T& out);
  // A list of records; a missing key or null gives an empty list.
  template <class T>
  void list(std::string_view key, QList<T>& out);

  // Keys that are read, not kept: their type is enforced all the same.
  void skipText(std::string_view key);
  void skipInteger(std::string_view key);
  void skipBoolean(std::string_view key);
  void skipTexts(std::string_view key);
  template <class T>
  void skipList(std::string_view key) {
    QList<T> dropped;
    list(key, dropped);
  }

  bool failed() const { return error_.has_value(); }

  template <class T>
  Decoded<T> finish(T record) {
    if (error_) return std::move(*error_);
    return Decoded<T>(std::move(record));
  }

 private:
  // The value under `key`, or nullptr when it is missing, the object is
  // absent, or the record has already failed.
  const Json* find(std::string_view key);
  void fail(std::string_view key, std::string reason);
  void wrongType(std::string_view key, const char* expected, const Json& found);
  void nestedFault(std::string_view key, const DecodeError& inner);
  template <class Check>
  void skip(std::string_view key, Check isExpected, const char* expected);

  const Json::object_t* members_ = nullptr;
  std::size_t hint_ = 0;  // keys usually come in the order they are read
  std::optional<DecodeError> error_;
};

const Json& nullJson();

template <class T>
Decoded<QList<T>> decodeList(const Json& list) {
  QList<T> records;
  if (list.is_null()) return records;
  if (!list.is_array()) return DecodeError{{}, std::string("expected list, found ") + typeName(list)};
  records.reserve(static_cast<qsizetype>(list.size()));
  std::size_t index = 0;
  for (const Json& element : list) {
    Decoded<T> record = T::fromJson(element);
    if (!record) return atIndex(index, record.error());
    records.append(std::move(record).value());
    ++index;
  }
  return records;
}

template <class T>
void Reader::object(std::string_view key, T& out) {
  if (error_) return;
  const Json* value = find(key);
  Decoded<T> record = T::fromJson(value ? *value : nullJson());
  if (record)
    out = std::move(record).value();
  else
    nestedFault(key, record.error());
}

template <class T>
void Reader::list(std::string_view key, QList<T>& out) {
  out.clear();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  if (!value->is_array()) return wrongType(key, "list", *value);
  Decoded<QList<T>> records = decodeList<T>(*value);
  if (records)
    out = std::move(records).value();
  else
    nestedFault(key, records.error());
}

}  // namespace wire
