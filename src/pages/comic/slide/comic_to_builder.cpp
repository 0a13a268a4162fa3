/*
 * Turns the last chapter in the reader's cache into rows of a mode's entry list. A refreshPage
 * only refreshes the list as it stands, a refresh replaces every row, and any other type appends.
 * Each load also writes start and count back into the cache item.
 */
#include "pages/comic/slide/comic_to_builder.h"

#include "common/utils/list/load_tag_builder.h"
#include "pages/comic/controller/comic_read_controller.h"

ComicToBuilder::ComicToBuilder(ComicReadController* controller, ComicEntrySequence sequence,
                               std::function<void()> onFreshChapter)
    : controller_(controller), sequence_(std::move(sequence)), onFreshChapter_(std::move(onFreshChapter)) {}

std::vector<BodyEntitys::Entry> ComicToBuilder::conver2Builder() const {
  if (!controller_ || controller_->dataCache().isEmpty()) return {};
  return sequence_.entriesOf(*controller_->dataCache().last());
}

void ComicToBuilder::refresh(const LoadChapterState& state) {
  if (state.type == RefreshType::refreshPage) {
    body.refresh();
    return;
  }
  if (!controller_ || controller_->dataCache().isEmpty()) return;
  CacheItem* item = controller_->dataCache().last();
  std::vector<BodyEntitys::Entry> entries = conver2Builder();
  // A load tag can only be the last entry and is not counted: 21 entries ending in a tag give a
  // count of 20.
  const bool tagged = !entries.empty() && dynamic_cast<LoadTagBuilder*>(entries.back().get());
  item->count = static_cast<int>(entries.size()) - (tagged ? 1 : 0);
  if (state.type == RefreshType::refresh) {
    item->start = 0;
    body.clear();
    body.addAll(std::move(entries));
    if (state.toStart && onFreshChapter_) onFreshChapter_();
    return;
  }
  // append: the tag of the chapter before gives way to this chapter.
  if (!body.isEmpty() && dynamic_cast<LoadTagBuilder*>(body.list().back().get())) body.removeLast();
  // Must be read after the old tag is gone and before the new rows go in: 21 rows ending in a tag
  // shrink to 20, so the chapter starts at 20.
  item->start = body.length();
  body.addAll(std::move(entries));
}
