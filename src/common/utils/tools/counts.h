#pragma once
// Counts that come from the server (comments, replies, likes) as the screens show them
// and as the client changes them: no value a server can send makes a row overflow or
// an addition wrap.

#include <QString>

class Counts {
 public:
  // Far above any real count (ten digits), short enough for the rows that show one.
  static constexpr qint64 kMaxShown = 9'999'999'999;

  // The number itself, as the texts have it; below 0 shows 0, above kMaxShown shows
  // kMaxShown and "+", as a badge shows "99+".
  static QString text(qint64 count);
  // count + delta, held at the ends of the range instead of wrapping.
  static qint64 add(qint64 count, qint64 delta);
};
