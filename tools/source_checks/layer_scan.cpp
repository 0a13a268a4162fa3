/*
 * Ranks a file and each of its quoted includes by their first folder, line by line, and collects
 * the includes that rank higher than the file.
 */
#include "layer_scan.h"

#include <array>
#include <optional>

namespace source_checks {

namespace {

// The order is the rule itself: a position in this list is a rank, and a later folder is a higher
// layer.
constexpr std::array<std::string_view, 4> kLayers = {"platform", "data", "common", "pages"};

// "pages/home.h" gives 3; "main.cpp" has no folder and gives nothing, as does a folder that is not
// listed.
std::optional<size_t> layerOf(std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view first = path.substr(0, slash);
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i] == first) return i;
  return std::nullopt;
}

std::string_view trimmedStart(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The quoted path of an `#include "..."` line, or nothing.
std::optional<std::string_view> quotedInclude(std::string_view line) {
  line = trimmedStart(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  line = trimmedStart(line.substr(1));
  constexpr std::string_view kInclude = "include";
  if (line.substr(0, kInclude.size()) != kInclude) return std::nullopt;
  line = trimmedStart(line.substr(kInclude.size()));
  // Includes in angle brackets stop here, and so does a macro name.
  if (line.empty() || line.front() != '"') return std::nullopt;
  const size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

}  // namespace

std::vector<UpwardInclude> upwardIncludes(std::string_view path, std::string_view source) {
  std::vector<UpwardInclude> found;
  const std::optional<size_t> own = layerOf(path);
  if (!own) return found;
  int number = 0;
  while (!source.empty()) {
    ++number;
    const size_t end = source.find('\n');
    const std::string_view line = source.substr(0, end);
    // A last line without a newline leaves the source empty, which ends the loop.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    const std::optional<std::string_view> included = quotedInclude(line);
    if (!included) continue;
    const std::optional<size_t> theirs = layerOf(*included);
    // A file in data (1) that includes "common/a.h" (2) is reported; an include of the same or a
    // lower rank passes.
    if (theirs && *theirs > *own) found.push_back({number, std::string(*included)});
  }
  return found;
}

}  // namespace source_checks
