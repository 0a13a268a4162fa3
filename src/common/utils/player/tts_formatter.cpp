/*
 * Finds the cuts in two steps: prase() ends a paragraph after each line break, and window() cuts
 * up those longer than the limit.
 */
#include "common/utils/player/tts_formatter.h"

namespace {

bool isMark(QChar c) {
  static const QString marks = QStringLiteral("？！，。.?!,");
  return marks.contains(c);
}

}  // namespace

std::vector<int> TtsFormatter::window(const QString& segment, int maxLength) {
  // A window of 0 would never move pos forward, so the limit is at least 1.
  const int m = std::max(1, maxLength);
  const int n = static_cast<int>(segment.size());
  std::vector<int> list;
  int pos = 0;
  while (pos < n) {
    const int windowEnd = pos + m < n ? pos + m : n;
    // Without a mark the cut falls at the window's end. "ab,cdef" with a limit of 4 gives 3, after
    // the comma, then 7.
    int next = windowEnd;
    // From the window's last character back to its second: a mark first in the window
    // would make an empty cut.
    for (int j = windowEnd - 1; j > pos; --j) {
      if (isMark(segment[j])) {
        next = j + 1;
        break;
      }
    }
    pos = next;
    list.push_back(pos);
  }
  if (list.empty() || list.back() != n) list.push_back(n);
  return list;
}

std::vector<int> TtsFormatter::prase(const QString& text, int maxLength) {
  const int length = static_cast<int>(text.size());
  std::vector<int> candidates;
  for (int i = 0; i < length; ++i) {
    if (text[i] == QLatin1Char('\n')) candidates.push_back(i + 1);
  }
  // An empty text gets the candidate 0, which makes the boundaries 0 and 0: one empty partition.
  if (candidates.empty() || candidates.back() != length) candidates.push_back(length);
  std::vector<int> boundaries{0};
  int previous = 0;
  for (int c : candidates) {
    if (c - previous > maxLength) {
      // Window cuts count from the segment's start: a paragraph from 3 to 9 with a limit of 4 and
      // no marks gives 4 and 6, stored as 7 and 9.
      for (int b : window(text.mid(previous, c - previous), maxLength)) boundaries.push_back(previous + b);
    } else {
      boundaries.push_back(c);
    }
    previous = c;
  }
  return boundaries;
}
