#pragma once
// The entries of the novel modes: one page (paged modes), one line or the
// chapter-end comments line (scroll mode).

#include "common/utils/list/item_builder.h"
#include "common/utils/list/painted_item.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/text_reader_context.h"

class PageHost;
class TextCacheItem;
class TurnController;

class FxItemBuilder final : public ItemBuilder, public CharacterOffset {
 public:
  FxItemBuilder(TextReaderContext context, TurnController* turnController, Paragraphs* page, int pageCount,
                int pageNumber, TextCacheItem* cacheItem)
      : context(context),
        turnController(turnController),
        page(page),
        pageCount(pageCount),
        pageNumber(pageNumber),
        cacheItem(cacheItem) {}

  TextReaderContext context;
  TurnController* turnController;
  Paragraphs* page;
  int pageCount;
  int pageNumber;  // 1-based within its chapter
  TextCacheItem* cacheItem;

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  int charBeginOffset() const override { return page->charBeginOffset(); }
  int charEndOffset() const override { return page->charEndOffset(); }
};

class ListItemBuilder final : public ItemBuilder, public CharacterOffset, public PaintedItem {
 public:
  ListItemBuilder(TextReaderContext context, Line* line) : context(context), line(line) {}

  TextReaderContext context;
  Line* line;

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  void paintItem(QPainter& painter, const QRectF& box) const override;
  int charBeginOffset() const override { return line->charBeginOffset(); }
  int charEndOffset() const override { return line->charEndOffset(); }
};

// The comment section's line in the scroll list: its chapter comments tile.
class CommentsLineBuilder final : public ItemBuilder, public CharacterOffset {
 public:
  CommentsLineBuilder(CommentsLine* line, TextCacheItem* cacheItem, double rowHeight, PageHost* host)
      : line(line), cacheItem(cacheItem), rowHeight(rowHeight), host(host) {}

  CommentsLine* line;
  TextCacheItem* cacheItem;
  double rowHeight;  // every row of the scroll list is one line high
  PageHost* host;

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  int charBeginOffset() const override { return -1; }
  int charEndOffset() const override { return -1; }
};
