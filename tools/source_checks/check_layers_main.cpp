// Fails when a file of src includes a header of a layer above its own (layer_scan.h).
//   orvelle-check-layers <src folder> <list of known exceptions>
// The list holds one "file -> included" a line, both relative to src; '#' starts a comment.
// Prints each include that reaches up and is not listed, and each listed one that is gone,
// and exits 1; exits 2 when a path cannot be read.

#include "layer_scan.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool isSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h";
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool readExceptions(const fs::path& path, std::set<std::string>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    line = trimmed(line.substr(0, line.find('#')));
    if (!line.empty()) out.insert(line);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <src folder> <list of known exceptions>\n";
    return 2;
  }
  const fs::path root(argv[1]);
  std::set<std::string> exceptions;
  if (!readExceptions(argv[2], exceptions)) return std::cerr << "cannot read " << argv[2] << '\n', 2;
  std::error_code error;
  if (!fs::is_directory(root, error)) return std::cerr << "no such folder: " << root << '\n', 2;

  std::set<std::string> seen;
  int upward = 0, files = 0;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) return std::cerr << "cannot walk " << root << ": " << error.message() << '\n', 2;
    if (!it->is_regular_file() || !isSource(it->path())) continue;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) return std::cerr << "cannot read " << it->path() << '\n', 2;
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = it->path().lexically_relative(root).generic_string();
    for (const source_checks::UpwardInclude& found : source_checks::upwardIncludes(path, text.str())) {
      const std::string entry = path + " -> " + found.included;
      seen.insert(entry);
      if (exceptions.count(entry)) continue;
      std::cout << path << ':' << found.line << ": includes \"" << found.included << "\" of a layer above\n";
      ++upward;
    }
    ++files;
  }
  int stale = 0;
  for (const std::string& entry : exceptions) {
    if (seen.count(entry)) continue;
    std::cout << argv[2] << ": \"" << entry << "\" is gone; take it off the list\n";
    ++stale;
  }
  if (upward > 0 || stale > 0) {
    std::cout << upward << " includes of a layer above, " << stale << " listed exceptions gone\n";
    return 1;
  }
  std::cout << files << " files, " << exceptions.size() << " listed exceptions, no other include of a layer above\n";
  return 0;
}
