/*
 * Implements the tree of pages, sections and lines that the reader draws and hit-tests. Text is
 * not stored in the tree: a line follows its back pointers through section and page to the cache
 * item and slices the chapter there. Offsets travel the other way, a page asking its sections and
 * a section its lines, with -1 standing for no text. The lookups compare vertical positions only
 * and hand out raw pointers into the tree, which stay valid only while the owning pages live.
 */
#include "common/utils/turn/text/paragraphs.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/text/style_reander.h"

namespace {

// Numbers and points in the text forms read as the reader's logs always did.
QString number(double v) {
  // The shortest form that reads back as the same double drops the fraction of whole numbers, so
  // 12 becomes "12" and gets ".0" appended. Exponent forms, nan and inf are left as they are.
  QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
  if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i')) s += QStringLiteral(".0");
  return s;
}

QString offset(QPointF p) { return QStringLiteral("Offset(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1); }

template <typename Items, typename Text>
QString list(const Items& items, Text text) {
  QString s = QStringLiteral("[");
  bool first = true;
  for (const auto& item : items) {
    if (!first) s += QStringLiteral(", ");
    s += text(item);
    first = false;
  }
  return s + u']';
}

// The first of values (in order, or reversed) that is not -1.
template <typename Items>
int firstOffset(const Items& items, bool fromEnd, int (CharacterOffset::*get)() const) {
  // Generic so that one loop serves both forward and reverse iterators. Entries reporting -1 are
  // skipped, so a comment line at the end of a page does not hide the end offset of the text
  // before it.
  const auto pick = [&](auto begin, auto end) {
    for (auto it = begin; it != end; ++it)
      if (const int v = ((**it).*get)(); v != -1) return v;
    return -1;
  };
  return fromEnd ? pick(items.rbegin(), items.rend()) : pick(items.begin(), items.end());
}

}  // namespace

QString InLineStyle::toString() const { return QStringLiteral("InLineStyle{start: %1, end: %2}").arg(start).arg(end); }

// --- Line -------------------------------------------------------------------

Line::Line(Section* section, QPointF begin, QPointF end, bool hardBreak, int charBeginOffset, int charEndOffset,
           bool full)
    : section(section),
      begin(begin),
      end(end),
      full(full),
      hardBreak(hardBreak),
      charBeginOffset_(charBeginOffset),
      charEndOffset_(charEndOffset) {}

QString Line::data() const {
  // A comments line carries -1 for both offsets and so yields an empty string. This check and the
  // next also keep sliced within its bounds, which it requires.
  if (charBeginOffset_ < 0 || charEndOffset_ < charBeginOffset_) return {};
  const QString& text = section->paragraphs->cacheItem->data;
  if (charEndOffset_ > text.size()) return {};
  return text.sliced(charBeginOffset_, charEndOffset_ - charBeginOffset_);
}

TextStyle Line::buidStyle() const {
  TextStyle style;
  // Only a full line sets the spacing; for the others it stays unset, so the page's value applies.
  if (full) style.letterSpacing = 0.0;
  return style;
}

std::vector<TextSpan> Line::buildSpan() const {
  std::vector<InLineStyle> styles = inLineStyle;
  // Both kinds of style are positions within data(), so they can be split into spans in a single
  // pass.
  styles.insert(styles.end(), readingStyle.begin(), readingStyle.end());
  std::vector<TextSpan> spans = StyleReander::reander(buidStyle(), styles, data());
  // Only the line with the paragraph's hard break gets the bubble, so a paragraph continued on the
  // next page does not show it twice. Its range n to n is empty: it sits behind the text and
  // covers no characters.
  if (hardBreak && section->sign && section->sign->num > 0) {
    const int n = charEndOffset_ - charBeginOffset_;
    spans.push_back({TextSpan::Kind::commentBubble, n, n, {}, section->sign});
  }
  return spans;
}

QString Line::toString() const {
  return QStringLiteral("Line{begin: ") + offset(begin) + QStringLiteral(", end: ") + offset(end) +
         QStringLiteral(", complete: ") + (full ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", inLineStyle: ") + list(inLineStyle, [](const InLineStyle& s) { return s.toString(); }) +
         u'}';
}

// The coordinates of -1 keep this line out of StyleReander::findLine for any selection at y of 0
// or more, and the offsets of -1 keep it out of the text ranges.
CommentsLine::CommentsLine(Section* section, double higth)
    : Line(section, {-1, -1}, {-1, -1}, true, -1, -1), higth(higth) {}

// --- Section ----------------------------------------------------------------

Section::Section(Paragraphs* paragraphs, QPointF begin, QPointF end) : paragraphs(paragraphs), begin(begin), end(end) {}

int Section::charBeginOffset() const { return firstOffset(lines, false, &CharacterOffset::charBeginOffset); }
int Section::charEndOffset() const { return firstOffset(lines, true, &CharacterOffset::charEndOffset); }

Section* Section::findSection(const std::vector<std::unique_ptr<Section>>& sections, double y) {
  // Both edges are exclusive: with sections at 0 to 40 and 40 to 80, y = 40 finds neither and
  // gives nullptr.
  for (const auto& section : sections)
    if (section->begin.y() < y && y < section->end.y()) return section.get();
  return nullptr;
}

QString Section::toString() const {
  return QStringLiteral("Section{begin: ") + offset(begin) + QStringLiteral(", end: ") + offset(end) +
         QStringLiteral(", complete: ") + (complete ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", lines:") + list(lines, [](const auto& l) { return l->toString(); }) +
         QStringLiteral(", charBeginOffset:") + QString::number(charBeginOffset()) +
         QStringLiteral(", charEndOffset:") + QString::number(charEndOffset()) + u'}';
}

// --- Paragraphs -------------------------------------------------------------

Paragraphs::Paragraphs(TextCacheItem* cacheItem, double top) : top(top), cacheItem(cacheItem) {}

// The call is virtual, so each section in turn searches its own lines; a page whose sections all
// lack text reports -1.
int Paragraphs::charBeginOffset() const { return firstOffset(sections, false, &CharacterOffset::charBeginOffset); }
int Paragraphs::charEndOffset() const { return firstOffset(sections, true, &CharacterOffset::charEndOffset); }

std::vector<Line*> Paragraphs::lines() const {
  std::vector<Line*> all;
  for (const auto& section : sections)
    for (const auto& line : section->lines) all.push_back(line.get());
  return all;
}

Paragraphs* Paragraphs::findParagraphs(std::span<Paragraphs* const> pages, double y, std::optional<double> bottom) {
  // With bottom given, one page must hold the whole range: on a page from 0 to 800, y = 100 with
  // bottom = 900 does not match. Without it, y alone is tested.
  const double low = bottom.value_or(y);
  for (Paragraphs* page : pages)
    if (page->top < y && low < page->bottom) return page;
  return nullptr;
}

// Expects start to be above end, as the two are not swapped here. The x coordinates play no part.
std::vector<Section*> Paragraphs::findSectionsBySelect(std::span<Paragraphs* const> pages, QPointF start, QPointF end) {
  std::vector<Section*> found;
  const double s = start.y();
  const double e = end.y();
  for (Paragraphs* page : pages) {
    // Skips pages wholly above or below the selection before looking at their sections.
    if (!(page->top <= e && s <= page->bottom)) continue;
    for (const auto& section : page->sections) {
      const double top = section->begin.y();
      const double bottom = section->end.y();
      // The selection ends inside the section, starts inside it, or spans it. For a section from
      // 100 to 200, selections 50 to 150, 150 to 300 and 50 to 250 match by the first, second and
      // third test.
      if ((top < e && e < bottom) || (top < s && s < bottom) || (s < top && e > bottom)) found.push_back(section.get());
    }
  }
  return found;
}

QString Paragraphs::toString() const {
  return QStringLiteral("Paragraphs{sections: ") + list(sections, [](const auto& s) { return s->toString(); }) +
         QStringLiteral(", top: ") + number(top) + QStringLiteral(", charBeginOffset:") +
         QString::number(charBeginOffset()) + QStringLiteral(", charEndOffset:") + QString::number(charEndOffset()) +
         u'}';
}

// The pages stay owned by the given vector; the pointers must not be used after it drops them.
std::vector<Paragraphs*> pagePointers(const std::vector<std::unique_ptr<Paragraphs>>& pages) {
  std::vector<Paragraphs*> pointers;
  pointers.reserve(pages.size());
  for (const auto& page : pages) pointers.push_back(page.get());
  return pointers;
}
