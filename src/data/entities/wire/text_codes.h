#pragma once
// Codes the server sends as short texts ("1", "2"...): one table row per value
// holds its text and the words shown for it, so a code is read and written in
// one place.

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <optional>

namespace wire {

template <typename Code>
struct TextCode {
  Code code;
  const char* text;
  const char* label = "";  // UTF-8
};

template <typename Code, std::size_t N>
std::optional<Code> codeOf(const TextCode<Code> (&table)[N], const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  for (const TextCode<Code>& row : table) {
    if (*text == QLatin1String(row.text)) return row.code;
  }
  return std::nullopt;
}

template <typename Code, std::size_t N>
const TextCode<Code>& rowOf(const TextCode<Code> (&table)[N], Code code) {
  for (const TextCode<Code>& row : table) {
    if (row.code == code) return row;
  }
  return table[0];  // every code has its row
}

}  // namespace wire
