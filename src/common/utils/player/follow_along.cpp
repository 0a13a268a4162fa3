/*
 * Computes the follow-along values for a timed text and gives printable forms of the listening
 * states. timedTextIndex finds the marks around a position, cuts that piece out of the text and
 * estimates by proportion how many of its characters have been read.
 */
#include "common/utils/player/follow_along.h"

#include "common/utils/turn/text/listen_formatter.h"

#include <algorithm>

QString IndexChanged::toString() const {
  return QStringLiteral(
             "IndexChanged{tag: %1, beginIndex: %2, endIndex: %3, pastQuantity: %4, data: %5, wholeLength: %6}")
      .arg(tag.id)
      .arg(beginIndex)
      .arg(endIndex)
      .arg(pastQuantity)
      .arg(data)
      .arg(wholeLength);
}

QString toString(TTsProcessingState state) {
  // The enum value is the array index, so the names must stay in the order of the enumerators and
  // grow with them.
  static const char* names[] = {"idle", "loading", "buffering", "ready", "completed"};
  return QStringLiteral("TTsProcessingState.") + QLatin1String(names[static_cast<int>(state)]);
}

QString toString(TTsPlayerState state) {
  static const char* names[] = {"playing", "pause", "stop", "completed", "error"};
  return QStringLiteral("TTsPlayerState.") + QLatin1String(names[static_cast<int>(state)]);
}

IndexChanged timedTextIndex(const MediaItem& tag, const QString& text, qint64 positionMs, qint64 durationMs,
                            const std::vector<PositionPageDirectory>& marks) {
  const int length = static_cast<int>(text.size());
  const Interval interval =
      ListenFormatter::findOffsetByPosition(static_cast<int>(positionMs), static_cast<int>(durationMs), marks);
  // Marks come from outside: keep the piece inside the text and in order.
  const int begin = std::clamp(interval.begin, 0, length);
  // A negative end stands for a piece without a next mark and runs to the end of the text. Using
  // begin as the lower bound keeps the length from going negative.
  const int end = std::clamp(interval.end < 0 ? length : interval.end, begin, length);
  IndexChanged changed;
  changed.tag = tag;
  changed.beginIndex = begin;
  changed.endIndex = end;
  changed.data = text.mid(begin, end - begin);
  changed.wholeLength = length;
  const qint64 into = std::max<qint64>(0, positionMs - interval.start);
  // A span of 0 or less (marks out of order, a last mark at the end) counts as read through.
  const qint64 pieceLength = end - begin;
  // A piece of 200 characters spanning 10000 ms, entered 2500 ms ago, gives 2500 * 200 / 10000 =
  // 50 characters. The minimum caps a position beyond the span at the whole piece, and the product
  // is taken in 64 bits before it is narrowed.
  changed.pastQuantity = interval.length > 0
                             ? static_cast<int>(std::min(pieceLength, into * pieceLength / interval.length))
                             : static_cast<int>(pieceLength);
  return changed;
}
