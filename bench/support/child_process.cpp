/*
 * Keeps a table of child programs by name and picks one from the first command-line argument.
 */
#include "child_process.h"

#include <cstring>
#include <map>
#include <string>

namespace bench_support {

namespace {
std::map<std::string, ChildMain>& children() {
  // Made on first use, because static initialisers in other sources may register before this
  // file's own have run.
  static std::map<std::string, ChildMain> registered;
  return registered;
}
constexpr char kPrefix[] = "--child=";
}  // namespace

bool registerChild(const char* name, ChildMain main) {
  children()[name] = main;
  return true;
}

ChildMain childFor(int argc, char** argv) {
  if (argc < 2 || std::strncmp(argv[1], kPrefix, sizeof kPrefix - 1) != 0) return nullptr;
  const auto found = children().find(argv[1] + sizeof kPrefix - 1);
  return found == children().end() ? nullptr : found->second;
}

}  // namespace bench_support
