#pragma once
// A comic mode's converter: turns each announced change of the reader's cache
// into its entry list, the whole list for a refresh, the appended chapter's
// entries in place of the load tag for an append.

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/refresh_type.h"
#include "pages/comic/list/comic_entry_sequence.h"

#include <QPointer>

#include <functional>

class ComicReadController;

class ComicToBuilder {
 public:
  // `onFreshChapter`: the mode's controller starts over (a chapter was just loaded).
  ComicToBuilder(ComicReadController* controller, ComicEntrySequence sequence, std::function<void()> onFreshChapter);

  BodyEntitys body;

  void refresh(const LoadChapterState& state);
  // The entries of the cache's last item.
  std::vector<BodyEntitys::Entry> conver2Builder() const;

 private:
  QPointer<ComicReadController> controller_;
  ComicEntrySequence sequence_;
  std::function<void()> onFreshChapter_;
};
