/*
 * Builds the JSON object of a record one field at a time and turns JSON into text. The field
 * methods convert their argument and pass it to value, which appends it and returns the Writer, so
 * calls chain and their order is the order of the keys. take moves the object out and therefore
 * comes last. Empty optionals go through null, which keeps the key in the output.
 */
#include "data/entities/wire/json_writer.h"

namespace wire {

namespace {

Json textJson(const QString& text) { return Json(text.toStdString()); }

}  // namespace

// The -1 puts everything on one line, and the false leaves non-ASCII characters as UTF-8 instead
// of escaping them.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Writer::Writer() : object_(Json::object()) {}

Writer& Writer::value(std::string_view key, Json value) {
  // Keys of a writing form are distinct by construction: append without a search.
  object_.get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(value));
  // A key passed twice would appear twice in the output.
  return *this;
}

Writer& Writer::null(std::string_view key) { return value(key, Json()); }

Writer& Writer::text(std::string_view key, const std::optional<QString>& value) {
  return value ? this->value(key, textJson(*value)) : null(key);
}

Writer& Writer::integer(std::string_view key, const std::optional<qint64>& value) {
  return value ? this->value(key, Json(static_cast<Json::number_integer_t>(*value))) : null(key);
}

Writer& Writer::boolean(std::string_view key, const std::optional<bool>& value) {
  return value ? this->value(key, Json(*value)) : null(key);
}

Writer& Writer::date(std::string_view key, const std::optional<QDateTime>& value) {
  // An invalid date is treated like an absent one.
  if (!value || !value->isValid()) return this->value(key, Json(std::string()));
  // 10:00 at offset +02:00 is written as 08:00:00.000Z.
  return this->value(key, textJson(value->toUTC().toString(Qt::ISODateWithMs)));
}

Writer& Writer::texts(std::string_view key, const QStringList& values) {
  Json list = Json::array();
  for (const QString& text : values) list.push_back(textJson(text));
  return value(key, std::move(list));
}

Writer& Writer::texts(std::string_view key, const std::optional<QStringList>& values) {
  // An absent list becomes null, while a present but empty one becomes [].
  return values ? texts(key, *values) : null(key);
}

Writer& Writer::integers(std::string_view key, const std::optional<QList<qint64>>& values) {
  if (!values) return null(key);
  Json list = Json::array();
  for (qint64 number : *values) list.push_back(static_cast<Json::number_integer_t>(number));
  return value(key, std::move(list));
}

Writer& Writer::textTable(std::string_view key, const QMap<QString, QString>& table) {
  Json object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  // Map keys are unique, so appending without a search cannot produce duplicates; entries come out
  // in key order.
  for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
    members.emplace_back(entry.key().toStdString(), textJson(entry.value()));
  return value(key, std::move(object));
}

}  // namespace wire
