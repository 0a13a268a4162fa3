#pragma once
// A chapter's lock as the server sends it in "lockIconStatus". Values the
// server may add are kept as they came: they are neither owned nor locked.

#include <QtGlobal>

#include <optional>

enum class ChapterLock : qint64 {
  none = 1,          // nothing to show
  bought = 2,        // owned
  mustBeBought = 3,  // shut until bought
};

// Reading it takes a purchase first.
constexpr bool isLocked(std::optional<ChapterLock> lock) { return lock == ChapterLock::mustBeBought; }

// The lock once the chapter is bought, or served after all: a chapter that had to be
// bought is owned; any other keeps its mark.
constexpr std::optional<ChapterLock> afterPurchase(std::optional<ChapterLock> lock) {
  return isLocked(lock) ? std::optional<ChapterLock>(ChapterLock::bought) : lock;
}
