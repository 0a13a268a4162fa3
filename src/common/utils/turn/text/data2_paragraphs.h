#pragma once
// Lays a novel chapter out once at the page width and cuts its lines into
// pages, or into one block for the scroll mode.

#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/text_painter.h"

#include <QSizeF>

#include <memory>
#include <vector>

class TextCacheItem;

class Data2Paragraphs {
 public:
  // Height of the chapter-end comments tile on the last page.
  static constexpr double kCommentsHeight = CommentsLine::kDefaultHeight;
  static inline const QString kProbeText = QStringLiteral("测试行高");

  static std::unique_ptr<TextPainter> buildTextPainter(const QString& text, const TextStyle& style,
                                                       const StrutStyle& strut, QSizeF size,
                                                       const TextLayouter& layouter = TextLayouter::standard());

  // The reader's line height: the height of a probe line at size's width.
  static double getHeight(QSizeF size, const StrutStyle& strut, const TextStyle& style,
                          const TextLayouter& layouter = TextLayouter::standard());

  // The pages of cacheItem's text, at least one; the last ends with the
  // comment section.
  static std::vector<std::unique_ptr<Paragraphs>> getSplittedText(
      TextCacheItem& cacheItem, QSizeF pageSize, const TextStyle& style, const StrutStyle& strut,
      const TextLayouter& layouter = TextLayouter::standard());

  // The whole chapter as one block starting at top, every line lineHeight high.
  static std::unique_ptr<Paragraphs> getOneParagraphsSplittedText(
      TextCacheItem& cacheItem, QSizeF size, const TextStyle& style, const StrutStyle& strut, double top,
      double lineHeight, const TextLayouter& layouter = TextLayouter::standard());
};
