#pragma once
// How a change of a reader's chapter cache reaches its entry list.

// refresh: the current item replaces the whole entry list; append: the list
// loses its load tag and the item's entries go at its end; refreshPage: nothing
// is converted, the views only rebuild (new comment counts, for example).
enum class RefreshType { refresh, append, refreshPage };

// One announced change of the cache.
struct LoadChapterState {
  RefreshType type = RefreshType::refresh;
  // The view goes back to its start: a chapter was just loaded or the page size changed.
  bool toStart = false;

  friend bool operator==(const LoadChapterState&, const LoadChapterState&) = default;
};
