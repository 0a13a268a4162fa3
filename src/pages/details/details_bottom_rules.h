#pragma once
// What the details bottom bar shows, apart from any widget: the window of
// chapter cards around the current chapter and the read button's label.

#include <QList>
#include <QString>

struct ChapterCardSlot {
  enum class Kind { empty, chapter, more };
  Kind kind = Kind::empty;
  int chapter = -1;  // the chapter a tap opens (kind chapter)
  QString label;
  int rightMargin = 0;
  bool current = false;
};

// What the read button says: "继续" after a swipe of the strip, else the chapter number.
enum class ReadButtonMode { goOn, chapterNumber };

struct DetailsBottomRules {
  // The 20 positions of the strip for `count` chapters around `current` (−1: none known).
  static QList<ChapterCardSlot> window(int count, int current);
  // The chapter the read button and the pull-to-read open: the current one, else
  // the first; none for a book without chapters.
  static std::optional<int> readIndex(int count, int current);
  // The chapter number (never "第0章"), or "继续".
  static QString readLabel(ReadButtonMode mode, int count, int current);
};
