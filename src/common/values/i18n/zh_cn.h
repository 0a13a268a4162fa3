#pragma once
// The Simplified Chinese texts built into the client, by translation key.

#include <QString>

#include <utility>
#include <vector>

namespace i18n {

// In the order the table was written; "{}" marks where a number goes.
const std::vector<std::pair<QString, QString>>& zhCN();

}  // namespace i18n
