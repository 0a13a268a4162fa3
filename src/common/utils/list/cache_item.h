#pragma once
// One loaded chapter in a reader's data cache. The chapter's content is the
// subclass's own field `data`.

#include "data/entities/chapter_lock.h"

#include <QString>

class CacheItem {
 public:
  CacheItem() = default;
  CacheItem(int chapterIndex, QString chapterName, QString chapterId, QString bookId,
            std::optional<ChapterLock> lockIconStatus)
      : chapterIndex(chapterIndex),
        chapterName(std::move(chapterName)),
        chapterId(std::move(chapterId)),
        bookId(std::move(bookId)),
        lockIconStatus(lockIconStatus) {}
  virtual ~CacheItem() = default;
  CacheItem(const CacheItem&) = delete;
  CacheItem& operator=(const CacheItem&) = delete;

  int chapterIndex = 0;
  QString chapterName;
  QString chapterId;
  QString bookId;
  std::optional<ChapterLock> lockIconStatus;  // as loaded
  // Loaded ahead while signed out and refused for it: no content, and reaching it asks for a sign-in.
  bool signInNeeded = false;
  int count = 0;  // entries of this chapter in the entry list, load tag not counted
  int start = 0;  // position of its first entry

  // Shut: it must be bought, or the user must sign in first. Nothing loads on past it by scrolling.
  bool isShut() const { return isLocked(lockIconStatus) || signInNeeded; }

  virtual void reset() {
    count = 0;
    start = 0;
  }
  // Frees the content.
  virtual void dispose() = 0;
};
