#pragma once
// Finds the includes that reach up a layer. The layers of src, from the bottom:
// platform, data, common, pages; a file sees its own layer and those below it. A file's
// layer is the first folder of its path under src; an include's is the first folder of
// the quoted path. Files outside the layers (main.cpp, pch.h) and includes of anything
// else (Qt, generated headers) are left alone.

#include <string>
#include <string_view>
#include <vector>

namespace source_checks {

struct UpwardInclude {
  int line = 0;          // 1-based
  std::string included;  // as written between the quotes
};

// `path` is relative to src, with '/' separators.
std::vector<UpwardInclude> upwardIncludes(std::string_view path, std::string_view source);

}  // namespace source_checks
