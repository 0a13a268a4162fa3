#include "platform/linux/font_file_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::linux_fonts {

namespace {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

bool isFontFile(std::string_view path) {
  for (const std::string_view suffix : {".ttf", ".ttc", ".otf", ".otc", ".pfb"}) {
    if (path.ends_with(suffix)) return true;
  }
  return false;
}

// The read-only mappings of font files, from the process's map list.
std::vector<Mapping> fontMappings() {
  std::vector<Mapping> found;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // start-end perms offset dev inode path
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    if (perms != "r--p" || !isFontFile(path)) continue;
    const size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    const Mapping m{std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16)};
    if (m.end > m.start) found.push_back(m);
  }
  return found;
}

}  // namespace

void releaseReadFontPages() {
  // Paging out never changes what memory holds, only where it lies: should a
  // font be closed and its addresses reused before the call reaches them, the
  // new owner's memory keeps its content. Unmapping the pages instead would
  // empty them.
  for (const Mapping& m : fontMappings()) {
    madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_PAGEOUT);
  }
}

}  // namespace platform::linux_fonts
