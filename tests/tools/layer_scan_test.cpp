// The scan for includes of a layer above: a file sees its own layer and those below
// it, whatever the spacing of the directive; files outside the layers, system headers
// and folders that are no layer are left alone.

#include "layer_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using source_checks::upwardIncludes;

struct LayerCase {
  const char* what;
  const char* path;
  const char* source;
  std::vector<std::pair<int, std::string>> found;
};

TEST(LayerScan, FindsIncludesOfTheLayersAboveOnly) {
  const LayerCase cases[] = {
      {"data reaching common and pages",
       "data/repositories/a.cpp",
       "#include \"data/repositories/a.h\"\n#include \"common/services/b.h\"\n#include \"pages/c.h\"\n",
       {{2, "common/services/b.h"}, {3, "pages/c.h"}}},
      {"data seeing itself and the platform", "data/a.cpp", "#include \"data/b.h\"\n#include \"platform/c.h\"\n", {}},
      {"the platform seeing nothing else of ours",
       "platform/linux/a.cpp",
       "#include \"platform/b.h\"\n#include \"data/c.h\"\n",
       {{2, "data/c.h"}}},
      {"common reaching pages", "common/a.h", "#pragma once\n#include \"pages/b.h\"\n", {{2, "pages/b.h"}}},
      {"pages seeing every layer",
       "pages/a.cpp",
       "#include \"platform/a.h\"\n#include \"data/b.h\"\n#include \"common/c.h\"\n#include \"pages/d.h\"\n",
       {}},
      {"spaces around the directive", "data/a.cpp", "  #  include   \"common/b.h\"\n", {{1, "common/b.h"}}},
      {"system headers and folders that are no layer",
       "data/a.cpp",
       "#include <common/b.h>\n#include \"build_settings.h\"\n#include \"commons/c.h\"\n",
       {}},
      {"a file outside the layers", "main.cpp", "#include \"pages/a.h\"\n", {}},
      {"a commented include and text that mentions one",
       "data/a.cpp",
       "// #include \"common/b.h\"\nconst char* s = \"#include \\\"common/c.h\\\"\";\n",
       {}},
  };
  for (const LayerCase& c : cases) {
    std::vector<std::pair<int, std::string>> got;
    for (const source_checks::UpwardInclude& f : upwardIncludes(c.path, c.source)) got.emplace_back(f.line, f.included);
    EXPECT_EQ(got, c.found) << c.what;
  }
}

}  // namespace
