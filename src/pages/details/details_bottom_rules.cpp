/*
 * Turns a chapter count and a current chapter index into plain data for the bottom bar: a
 * fixed-length list of card slots, the chapter to read and the button's text. The label is built
 * on the read index, so its number is that of the chapter readIndex() picks.
 */
#include "pages/details/details_bottom_rules.h"

#include "common/values/i18n/translation.h"
#include "pages/details/details_style.h"

#include <optional>

QList<ChapterCardSlot> DetailsBottomRules::window(int count, int current) {
  using namespace details_style;
  QList<ChapterCardSlot> positions;
  const int first = std::max(0, current - kCardsBeforeCurrent);
  for (int p = 0; p < kStripPositions; ++p) {
    const int c = p + first;
    ChapterCardSlot slot;
    if (c >= count) {
      positions << slot;
      continue;
    }
    // The last chapter is tested before the last position: when both fall together, the strip ends
    // with that chapter's own card instead of the "more" slot.
    if (c == count - 1) {
      slot = {ChapterCardSlot::Kind::chapter, c, QString::number(c + 1), kWideMargin, c == current};
    } else if (p == kStripPositions - 1) {
      slot = {ChapterCardSlot::Kind::more, -1, Translation::tr(QStringLiteral("loadMore")) + QStringLiteral(">>"),
              kWideMargin, false};
    } else {
      slot = {ChapterCardSlot::Kind::chapter, c, QString::number(c + 1), kNarrowMargin, c == current};
    }
    positions << slot;
  }
  return positions;
}

std::optional<int> DetailsBottomRules::readIndex(int count, int current) {
  if (count <= 0) return std::nullopt;
  if (current < 0 || current >= count) return 0;
  return current;
}

QString DetailsBottomRules::readLabel(ReadButtonMode mode, int count, int current) {
  const std::optional<int> index = readIndex(count, current);
  if (mode == ReadButtonMode::goOn || !index) return Translation::tr(QStringLiteral("goOn"));
  return Translation::tr(QStringLiteral("chapterNumber"), *index + 1);
}
