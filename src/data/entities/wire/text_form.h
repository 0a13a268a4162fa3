#pragma once
// The pieces of the records' one-line debug texts: an empty field prints as
// "null", lists as "[a, b]", tables and JSON objects as "{key: value}", and a
// nested record by its own text.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace wire {

QString show(const std::optional<QString>& value);
QString show(const std::optional<qint64>& value);
QString show(qint64 value);
QString show(const std::optional<bool>& value);
QString show(bool value);
QString show(const QStringList& values);
QString show(const std::optional<QStringList>& values);
QString show(const QMap<QString, QString>& table);
// JSON by its text form: text as it is, numbers as written, containers as above.
QString show(const nlohmann::ordered_json& value);

template <class T>
requires requires(const T& record) { record.toString(); }
QString show(const T& record) { return record.toString(); }

template <class T>
QString show(const QList<T>& records) {
  QStringList parts;
  parts.reserve(records.size());
  for (const T& record : records) parts.append(show(record));
  return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

template <class T>
QString show(const std::optional<QList<T>>& records) {
  return records ? show(*records) : QStringLiteral("null");
}

}  // namespace wire
