/*
 * Lays out a whole chapter once and turns its line metrics into separate pages or into one
 * continuous block. Lines are gathered into sections: a hard break completes a section and gives
 * it the sign found at that line's end offset. In the paged form, chapter coordinates are shifted
 * to each page's origin, and a paragraph cut by a page end has a part on each page it runs over,
 * all with the same sign. Both forms finish with a section for the comments tile.
 */
#include "common/utils/turn/text/data2_paragraphs.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/tools/double_utils.h"

namespace {

// The section is held by unique_ptr, so the returned pointer stays valid while the vector grows;
// the callers keep it across later additions.
Section* openSection(Paragraphs& page, QPointF begin) {
  page.sections.push_back(std::make_unique<Section>(&page, begin));
  return page.sections.back().get();
}

// The last section of the last page: the chapter's own sign and one line that
// holds the chapter-end comments tile.
void addCommentSection(Paragraphs& page, const SectionSignCaches& signs, double height) {
  Section* section = openSection(page, {-1, -1});
  section->end = {-1, -1};
  section->sign = signs.signAt(SectionMd5Utils::kChapterKey);
  section->lines.push_back(std::make_unique<CommentsLine>(section, height));
}

// Only a line that ends a paragraph can be full: its text comes within kFullSlack of the right
// edge.
bool isFull(const LineMetrics& line, double layoutWidth) {
  return line.hardBreak && layoutWidth - line.width < Line::kFullSlack;
}

}  // namespace

std::unique_ptr<TextPainter> Data2Paragraphs::buildTextPainter(const QString& text, const TextStyle& style,
                                                               const StrutStyle& strut, QSizeF size,
                                                               const TextLayouter& layouter) {
  // Only the width limits the layout; the height of size is not used.
  return layouter.layout(text, style, strut, size.width());
}

double Data2Paragraphs::getHeight(QSizeF size, const StrutStyle& strut, const TextStyle& style,
                                  const TextLayouter& layouter) {
  // Measures the laid-out probe text, so the result follows the same style, strut and width as the
  // real text.
  return buildTextPainter(kProbeText, style, strut, size, layouter)->height();
}

std::vector<std::unique_ptr<Paragraphs>> Data2Paragraphs::getSplittedText(TextCacheItem& cacheItem, QSizeF pageSize,
                                                                          const TextStyle& style,
                                                                          const StrutStyle& strut,
                                                                          const TextLayouter& layouter) {
  const double W = pageSize.width();
  const double H = pageSize.height();
  // Pages after the first start half a leading down, where the first line's
  // glyphs of the first page start too.
  const double halfLeading = style.fontSize.value_or(14.0) * strut.leading.value_or(0.0) / 2;

  const auto painter = buildTextPainter(cacheItem.data, style, strut, pageSize, layouter);
  const std::vector<LineMetrics>& metrics = painter->computeLineMetrics();
  const double layoutWidth = painter->width();

  std::vector<std::unique_ptr<Paragraphs>> pages;
  pages.push_back(std::make_unique<Paragraphs>(&cacheItem, 0));
  Paragraphs* page = pages.back().get();
  double offset = 0;  // chapter y of the current page's origin
  double limit = H;   // chapter y below which the current page's lines must end
  Section* section = nullptr;
  std::vector<Section*> pending;  // earlier pages' parts of the current paragraph

  // Ends the current page. A paragraph still open is taken to run to the page's lower right
  // corner, and its part waits in pending because its sign is not known until the hard break.
  const auto closePage = [&] {
    if (section && !section->complete) {
      section->end = {W, H};
      pending.push_back(section);
    }
    page->bottom = H;
  };

  for (const LineMetrics& m : metrics) {
    const double top = m.top();
    const double bottom = m.bottom();
    if (!section || section->complete) section = openSection(*page, {m.left, top - offset});
    // Tested before the line is added, so no line is split between pages. A line taller than a
    // page still gets one, since the test runs once per line.
    if (DoubleUtils::compare(bottom, limit) > 0) {
      closePage();
      // With a line top of 812 and a half leading of 5, the offset becomes 807 and the new page's
      // first line starts at y = 5.
      offset = top - halfLeading;
      pages.push_back(std::make_unique<Paragraphs>(&cacheItem, top - offset));
      page = pages.back().get();
      section = openSection(*page, {m.left, top - offset});
      // Counted from the line's top and not from offset, so the half leading does not reduce the
      // height available for lines.
      limit = top + H;
    }
    // Positions are local to the page, while the character offsets stay those of the whole
    // chapter, which the sign lookup needs.
    section->lines.push_back(std::make_unique<Line>(section, QPointF(m.left, top - offset),
                                                    QPointF(m.left + m.width, bottom - offset), m.hardBreak,
                                                    m.charBeginOffset, m.charEndOffset, isFull(m, layoutWidth)));
    if (m.hardBreak) {
      section->end = {m.left + m.width, bottom - offset};
      section->complete = true;
      section->sign = cacheItem.signs.signAt(m.charEndOffset);
      // A paragraph over three pages has two parts waiting here; both get the sign of the part
      // that ends it. Clearing the list keeps the next paragraph's sign off them.
      for (Section* part : pending) part->sign = section->sign;
      pending.clear();
    }
  }

  // A chapter without lines counts as ending at 0, so its comments tile is tried on the first
  // page.
  const double lastBottom = metrics.empty() ? 0 : metrics.back().bottom();
  // The tile is never split: if it does not fit under the last line, it gets a page of its own.
  if (DoubleUtils::compare(lastBottom + kCommentsHeight, limit) > 0) {
    closePage();
    pages.push_back(std::make_unique<Paragraphs>(&cacheItem, 0));
    page = pages.back().get();
  }
  addCommentSection(*page, cacheItem.signs, kCommentsHeight);
  page->bottom = H;
  return pages;
}

std::unique_ptr<Paragraphs> Data2Paragraphs::getOneParagraphsSplittedText(TextCacheItem& cacheItem, QSizeF size,
                                                                          const TextStyle& style,
                                                                          const StrutStyle& strut, double top,
                                                                          double lineHeight,
                                                                          const TextLayouter& layouter) {
  const auto painter = buildTextPainter(cacheItem.data, style, strut, size, layouter);
  const std::vector<LineMetrics>& metrics = painter->computeLineMetrics();
  const double layoutWidth = painter->width();

  auto block = std::make_unique<Paragraphs>(&cacheItem, top);
  Section* section = nullptr;
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    const LineMetrics& m = metrics[i];
    const QPointF begin(m.left, m.top() + top);
    // Bottoms follow a fixed grid, not the metrics: with top 10 and lineHeight 30, the third line
    // ends at 10 + 3 * 30 = 100.
    const QPointF end(m.left + m.width, top + double(i + 1) * lineHeight);
    if (!section || section->complete) section = openSection(*block, begin);
    section->lines.push_back(std::make_unique<Line>(section, begin, end, m.hardBreak, m.charBeginOffset,
                                                    m.charEndOffset, isFull(m, layoutWidth)));
    if (m.hardBreak) {
      section->end = end;
      section->complete = true;
      section->sign = cacheItem.signs.signAt(m.charEndOffset);
    }
  }
  addCommentSection(*block, cacheItem.signs, lineHeight);
  // One extra lineHeight makes room for the comments tile: three lines of 30 from top 10 give 10 +
  // 90 + 30 = 130.
  block->bottom = top + double(metrics.size()) * lineHeight + lineHeight;
  return block;
}
