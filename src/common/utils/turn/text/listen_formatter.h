#pragma once
// Timed text: chapter text with "[hh:mm:ss]" marks that tie play time to text
// offsets. Removes the marks, lists them, and converts between the two.

#include "common/utils/player/position_page_directory.h"

#include <QString>

#include <vector>

// A stretch of text between two marks.
struct Interval {
  int begin = 0;   // text offset
  int end = -1;    // text offset; -1: up to the end of the text
  int length = 0;  // milliseconds the stretch lasts
  int start = 0;   // milliseconds at which it begins

  friend bool operator==(const Interval& a, const Interval& b) { return a.begin == b.begin && a.end == b.end; }
};

class ListenFormatter {
 public:
  static constexpr int kMarkLength = 10;  // "[hh:mm:ss]"

  // The text with every mark removed, then trimmed.
  static QString prase(const QString& text);

  // One entry per mark, in text order.
  static std::vector<PositionPageDirectory> createPosition(const QString& text);

  // The stretch heard at position (ms) of a chapter that plays total ms. Without
  // any mark the whole text is one stretch.
  static Interval findOffsetByPosition(int position, int total, const std::vector<PositionPageDirectory>& marks);

  // Where the audio should start to play the text at offset: the time of the
  // last mark at or before it, else 0.
  static int findPositionByOffset(int offset, const std::vector<PositionPageDirectory>& marks);
};
