// Fails when a statement that suspends holds a temporary the compiler gets wrong (co_await_scan.h).
//   orvelle-check-co-await <folder or file>...
// Prints each one as path:line and exits 1; exits 2 when a path cannot be read.

#include "co_await_scan.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool isSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cxx" || ext == ".cc";
}

// Answers false when the file cannot be read.
bool scan(const fs::path& path, int& found) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  for (const source_checks::Finding& f : source_checks::temporariesInSuspendingStatements(text.str())) {
    std::cout << source_checks::describe(path.string(), f) << '\n';
    ++found;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " <folder or file>...\n";
    return 2;
  }
  int found = 0, files = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path root(argv[i]);
    std::error_code error;
    if (fs::is_regular_file(root, error)) {
      if (!scan(root, found)) return std::cerr << "cannot read " << root << '\n', 2;
      ++files;
      continue;
    }
    if (!fs::is_directory(root, error)) return std::cerr << "no such folder or file: " << root << '\n', 2;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (error) return std::cerr << "cannot walk " << root << ": " << error.message() << '\n', 2;
      if (!it->is_regular_file() || !isSource(it->path())) continue;
      if (!scan(it->path(), found)) return std::cerr << "cannot read " << it->path() << '\n', 2;
      ++files;
    }
  }
  if (found > 0) {
    std::cout << found << " temporaries in statements that suspend\n";
    return 1;
  }
  std::cout << files << " files, no such temporary in a statement that suspends\n";
  return 0;
}
