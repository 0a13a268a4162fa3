#pragma once
// Texts in tests: q("…") for a QString, and QStrings that GoogleTest prints as text.

#include <QString>

#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace testing_support {
inline QString q(const char* text) { return QString::fromUtf8(text); }
inline QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace testing_support
