#include "pages/text/text_to_builder.h"

#include "common/services/history_service.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/text/data2_paragraphs.h"
#include "common/values/logger.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/text_entries.h"

#include <QElapsedTimer>

namespace {
constexpr int kMustBeBought = 3;
}

TextToBuilder::TextToBuilder(TextReaderContext context, Roll* roll, QObject* parent)
    : QObject(parent), context_(context), roll_(roll) {}

void TextToBuilder::refresh(LoadChapterState state) {
  DataCache<TextCacheItem>& cache = context_.controller->cache;
  if (state.type == RefreshType::refreshPage) {
    body.refresh();
    emit converted(state);
    return;
  }
  if (cache.isEmpty()) return;
  QElapsedTimer took;
  took.start();
  std::vector<BodyEntitys::Entry> entries = conver2Builder();
  logger().debug(QStringLiteral("耗时: ") + QString::number(took.elapsed()) + QStringLiteral(" 毫秒"));
  TextCacheItem* item = cache.itemAt(cache.index);
  const int count = static_cast<int>(entries.size()) - 1;
  if (state.type == RefreshType::refresh) {
    if (item) {
      item->count = count;
      item->start = 0;
    }
    body.clear();
    body.addAll(std::move(entries));
    if (state.toStart) context_.panelControl->reset();
  } else {
    body.removeLast();
    if (item) {
      item->count = count;
      item->start = body.length();
    }
    body.addAll(std::move(entries));
  }
  roll_->setTotal(body.length());
  context_.bridge->setPages(getParagraphs(cache));
  emit converted(state);
}

HorizontallyToWidget::HorizontallyToWidget(TextReaderContext context, TurnController* turnController, QObject* parent)
    : TextToBuilder(context, turnController, parent), turnController_(turnController) {}

std::vector<BodyEntitys::Entry> HorizontallyToWidget::conver2Builder() {
  DataCache<TextCacheItem>& cache = context_.controller->cache;
  TextCacheItem* item = cache.itemAt(cache.index);
  if (!item) return {};
  const BodyDecoration& d = *context_.decoration;
  item->pages = Data2Paragraphs::getSplittedText(*item, d.pageSize(), d.style, d.strutStyle);
  std::vector<BodyEntitys::Entry> entries;
  const int n = static_cast<int>(item->pages.size());
  for (int i = 0; i < n; ++i) {
    entries.push_back(
        std::make_shared<FxItemBuilder>(context_, turnController_, item->pages[size_t(i)].get(), n, i + 1, item));
  }
  entries.push_back(std::make_shared<LoadTagBuilder>(context_.controller));
  return entries;
}

double HorizontallyToWidget::pagePercent(int index, int start, int count) {
  if (count <= 1) return 100;
  return static_cast<double>(index - start) / (count - 1) * 100;
}

void HorizontallyToWidget::itemChanged(int index) {
  const auto* page = dynamic_cast<const FxItemBuilder*>(body.get(index));
  if (!page) return;
  const TextCacheItem* item = page->cacheItem;
  HistoryService::saveChatperReadProcess(item->bookId, item->chapterId, page->charEndOffset());
  context_.panelControl->progressBar(pagePercent(index, item->start, item->count));
  ReadBookController* controller = context_.controller;
  if (item->chapterIndex != controller->currentChapterIndex) controller->setCurrentChapterId(item->chapterIndex);
}

std::vector<BodyEntitys::Entry> VerticalToBuilder::conver2Builder() {
  DataCache<TextCacheItem>& cache = context_.controller->cache;
  TextCacheItem* item = cache.itemAt(cache.index);
  if (!item) return {};
  const BodyDecoration& d = *context_.decoration;
  const TextCacheItem* before = cache.penultimate();
  const double top = before ? before->bottom() + d.lineHeight : d.lineHeight;
  item->pages.clear();
  item->pages.push_back(
      Data2Paragraphs::getOneParagraphsSplittedText(*item, d.pageSize(), d.style, d.strutStyle, top, d.lineHeight));
  std::vector<BodyEntitys::Entry> entries;
  entries.push_back(std::make_shared<TitleBuilder>(item->chapterName, d.lineHeight));
  for (const auto& section : item->pages.front()->sections) {
    for (const auto& line : section->lines) {
      if (auto* comments = dynamic_cast<CommentsLine*>(line.get())) {
        entries.push_back(std::make_shared<CommentsLineBuilder>(comments, item, d.lineHeight));
      } else {
        entries.push_back(std::make_shared<ListItemBuilder>(context_, line.get()));
      }
    }
  }
  if (item->lockIconStatus != kMustBeBought) entries.push_back(std::make_shared<LoadTagBuilder>(context_.controller));
  return entries;
}
