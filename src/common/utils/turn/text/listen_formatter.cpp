/*
 * Turns the time marks embedded in a chapter into a table of play times and text offsets, and
 * searches that table both ways. createPosition builds the table. Both lookups scan it from the
 * back for the last mark at or before the given value, so marks must ascend.
 */
#include "common/utils/turn/text/listen_formatter.h"

#include "common/utils/section/white_space.h"
#include "common/utils/tools/duration_utils.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& markPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\]"));
  return pattern;
}

// The mark's "hh:mm:ss" in milliseconds; two-digit fields always parse.
int markMs(const QRegularExpressionMatch& m) {
  const auto seconds = DurationUtils::parse(m.captured(0).mid(1, ListenFormatter::kMarkLength - 2));
  return int(std::chrono::milliseconds(seconds.valueOr(std::chrono::seconds(0))).count());
}

}  // namespace

QString ListenFormatter::prase(const QString& text) {
  QString plain = text;
  plain.remove(markPattern());
  return WhiteSpace::trimmed(plain).toString();
}

std::vector<PositionPageDirectory> ListenFormatter::createPosition(const QString& text) {
  std::vector<PositionPageDirectory> marks;
  int removed = 0;
  for (auto it = markPattern().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Earlier marks are subtracted, so offsets count unmarked text: in
    // "[00:00:00]Hello[00:00:05]World" the second mark starts at 15 and is stored as 5.
    marks.push_back({markMs(m), int(m.capturedStart()) - removed});
    removed += kMarkLength;
  }
  return marks;
}

Interval ListenFormatter::findOffsetByPosition(int position, int total,
                                               const std::vector<PositionPageDirectory>& marks) {
  if (marks.empty()) return {0, -1, total, 0};
  for (std::size_t i = marks.size(); i-- > 0;) {
    const PositionPageDirectory& mark = marks[i];
    if (mark.ms > position) continue;
    // With marks at 0 and 5000 ms, position 3000 gives a stretch of 5000 ms from 0; only the last
    // stretch needs total.
    if (i + 1 < marks.size()) {
      const PositionPageDirectory& next = marks[i + 1];
      return {mark.offset, next.offset, next.ms - mark.ms, mark.ms};
    }
    return {mark.offset, -1, total - mark.ms, mark.ms};
  }
  // Before the first mark, the stretch is the text leading up to it.
  return {0, marks.front().offset, marks.front().ms, 0};
}

int ListenFormatter::findPositionByOffset(int offset, const std::vector<PositionPageDirectory>& marks) {
  for (std::size_t i = marks.size(); i-- > 0;)
    if (marks[i].offset <= offset) return marks[i].ms;
  return 0;
}
