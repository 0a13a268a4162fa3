#pragma once
// The entries that one comic chapter becomes in each reading mode: title, pages
// or spreads, the comment tile and the load tag, as the converters append them.

#include "common/utils/list/body_entitys.h"
#include "pages/comic/list/comic_entries.h"

#include <functional>
#include <vector>

class CacheItem;

enum class ComicMode { vertical = 0, single = 1, two = 2 };

// The mode of the settings: turnPagesWay, plus single when paging; clamped to the three modes.
ComicMode comicModeOf(int turnPagesWay, int single);

// The shared entries of a chapter, made by the reader (the list framework owns their kinds).
struct ComicEntryParts {
  std::function<BodyEntitys::Entry(const CacheItem&)> title;     // the chapter name, 60 high
  std::function<BodyEntitys::Entry(const CacheItem&)> comments;  // the chapter-end tile
  std::function<BodyEntitys::Entry()> loadTag;
  std::function<void(int chapterIndex)> purchase;  // the locked face's offer
  std::function<void(int chapterIndex)> signIn;    // the face of a chapter refused until the user signs in
};

// One spread in reading order: two positions, -1 standing for the comment tile.
using ComicSpread = std::pair<int, int>;
// Files 0 .. n-1 as (i + 1, i), the odd last one as (n - 1, tile).
std::vector<ComicSpread> imageSpreads(int n);
// Pages 1 .. n as (p + 1, p), the odd last one as (n, tile).
std::vector<ComicSpread> pdfSpreads(int n);

struct ComicEntrySequence {
  ComicMode mode = ComicMode::vertical;
  bool localBook = false;
  MonitorViewport* monitor = nullptr;  // vertical mode
  ComicEntryContext context;
  ComicEntryParts parts;

  // The chapter's entries; a shut chapter (lock 3, or refused until the user signs
  // in) ends without the load tag, and one refused without its files shows the
  // locked face in their place.
  std::vector<BodyEntitys::Entry> entriesOf(const CacheItem& item) const;
};
