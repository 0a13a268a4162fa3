/*
 * Turns single values into the text pieces of a record's debug line. The optional number, flag and
 * list overloads print kNull when empty and otherwise pass the value on to the plain overload, so
 * both forms read alike. The JSON overload calls itself for the elements of arrays and objects.
 * Texts go in without quotes or escapes, so the result is for reading and can't be parsed back.
 */
#include "data/entities/wire/text_form.h"

#include <nlohmann/json.hpp>

namespace wire {

namespace {

const QString kNull = QStringLiteral("null");

}  // namespace

QString show(const std::optional<QString>& value) { return value ? *value : kNull; }

QString show(const std::optional<qint64>& value) { return value ? show(*value) : kNull; }

QString show(qint64 value) { return QString::number(value); }

QString show(const std::optional<bool>& value) { return value ? show(*value) : kNull; }

QString show(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString show(const QStringList& values) {
  return QLatin1Char('[') + values.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString show(const std::optional<QStringList>& values) { return values ? show(*values) : kNull; }

// QMap iterates in key order, so equal tables print alike: b=2 inserted before a=1 still gives
// "{a: 1, b: 2}".
QString show(const QMap<QString, QString>& table) {
  QStringList parts;
  parts.reserve(table.size());
  for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
    parts.append(entry.key() + QLatin1String(": ") + entry.value());
  return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString show(const nlohmann::ordered_json& value) {
  using Json = nlohmann::ordered_json;
  switch (value.type()) {
    case Json::value_t::null:
      return kNull;
    // Strings need their own case because dump() would add quotes and escapes;
    // {"a":["x",null,1.5]} prints as "{a: [x, null, 1.5]}".
    case Json::value_t::string: {
      const auto& text = value.get_ref<const Json::string_t&>();
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Json::value_t::array: {
      QStringList parts;
      for (const Json& element : value) parts.append(show(element));
      return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
      QStringList parts;
      for (const auto& [key, element] : value.items())
        parts.append(QString::fromStdString(key) + QLatin1String(": ") + show(element));
      return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default:
      // Numbers and booleans as JSON writes them (1, 1.5, 1.0, true).
      return QString::fromStdString(value.dump());
  }
}

}  // namespace wire
