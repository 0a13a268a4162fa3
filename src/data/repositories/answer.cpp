/*
 * Checks the JSON type of an envelope's data and either returns it as Qt values or throws
 * AnswerError with the endpoint's path and the reason. Null data counts as absent: texts() gives
 * an empty list and integer() gives none, while requireObject() refuses it. Mismatches go through
 * refuse(), which never returns, so integer() needs no return after its last line.
 */
#include "data/repositories/answer.h"

#include "data/entities/wire/json_reader.h"

#include <limits>

// what_ reads path_ and reason_, so it must stay declared after them in the class.
AnswerError::AnswerError(QString path, QString reason)
    : path_(std::move(path)), reason_(std::move(reason)), what_((path_ + QStringLiteral(": ") + reason_).toUtf8()) {}

namespace answer {

QList<ErrorEntity> transportTips() { return {HttpError::all()}; }

QList<ErrorEntity> transportAndBusinessTips() { return {HttpError::all(), CommonError::all()}; }

void refuse(const QString& path, const QString& reason) { throw AnswerError(path, reason); }

void requireObject(const ResponseInfo& info, const QString& path) {
  if (!info.data.is_object())
    refuse(path, QStringLiteral("data: expected object, found %1").arg(wire::typeName(info.data)));
}

QStringList texts(const ResponseInfo& info, const QString& path) {
  QStringList out;
  if (info.data.is_null()) return out;
  if (!info.data.is_array())
    refuse(path, QStringLiteral("data: expected list, found %1").arg(wire::typeName(info.data)));
  out.reserve(static_cast<qsizetype>(info.data.size()));
  for (const wire::Json& element : info.data) {
    if (!element.is_string()) {
      // The size of the list so far is the index of this element: for ["a", 5] the reason names
      // data[1].
      refuse(path, QStringLiteral("data[%1]: expected text, found %2").arg(out.size()).arg(wire::typeName(element)));
    }
    out << QString::fromStdString(element.get_ref<const std::string&>());
  }
  return out;
}

std::optional<qint64> integer(const ResponseInfo& info, const QString& path) {
  if (info.data.is_null()) return std::nullopt;
  // A number written as 5.0 is held as floating point, so it is refused below.
  if (info.data.is_number_integer()) {
    // Unsigned values beyond 63 bits would wrap.
    if (info.data.is_number_unsigned() && info.data.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
      // 9223372036854775807 still fits; 9223372036854775808 is the first value refused.
      refuse(path, QStringLiteral("data: integer out of range"));
    }
    return info.data.get<qint64>();
  }
  refuse(path, QStringLiteral("data: expected integer, found %1").arg(wire::typeName(info.data)));
}

}  // namespace answer
