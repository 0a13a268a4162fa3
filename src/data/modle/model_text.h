#pragma once
// Debug texts of the table models: an empty field shows as "null".

#include <QString>

#include <optional>

namespace model_text {

inline QString show(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
inline QString show(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }

}  // namespace model_text
