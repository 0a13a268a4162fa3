/*
 * Turns each scroll change into reading state: the offset picks the paragraph block under the top
 * of the view, and that block gives the panel's percent, the place to save and the current
 * chapter. The reading controller, panel and scroll controller are held weakly and tested before
 * use; the cache is a plain pointer and must outlive this object.
 */
#include "common/utils/list/list_text_controller.h"

#include "common/services/history_service.h"
#include "common/utils/list/data_cache.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/panel/panel_control.h"
#include "platform/clock.h"
#include "platform/scroll_controller.h"

#include <algorithm>
#include <cmath>

ListTextController::ListTextController(ReadController* controller, DataCache<TextCacheItem>* cache,
                                       PanelControl* panelControl, platform::ScrollController* scrollController,
                                       QObject* parent)
    : QObject(parent),
      controller_(controller),
      cache_(cache),
      panelControl_(panelControl),
      scrollController_(scrollController) {
  connect(scrollController, &platform::ScrollController::changed, this, &ListTextController::onScrolled);
}

bool ListTextController::ifUnderWay() const {
  return scrollController_ && scrollController_->hasClients() && platform::Clock::nowMs() < busyUntil;
}

// A positive delta moves towards the start: at offset 500, a delta of 200 animates to 300, and one
// of 600 stops at 0.
void ListTextController::jumpToPixel(double delta) {
  if (!scrollController_ || !scrollController_->hasClients()) return;
  const double max = scrollController_->maxScrollExtent();
  scrollController_->animateTo(std::clamp(scrollController_->offset() - delta, 0.0, max), kStepMs,
                               platform::Curve::easeInOut);
}

void ListTextController::onScrolled() {
  if (!scrollController_ || !scrollController_->hasClients() || !controller_) return;
  turnPixels = scrollController_->offset();
  const std::vector<Paragraphs*> pages = getParagraphs(*cache_);
  Paragraphs* block = Paragraphs::findParagraphs(pages, turnPixels);
  if (!block) return;
  // Each handled scroll change pushes the deadline on, so ifUnderWay turns false only 50 ms after
  // the last one.
  busyUntil = platform::Clock::nowMs() + kBusyMs;
  const double span = block->bottom - block->top;
  // For a block from 1000 to 3000, offset 1500 gives 25 percent; the span test keeps an empty
  // block from dividing by zero.
  if (panelControl_ && span > 0) panelControl_->progressBar((turnPixels - block->top) * 100 / span);
  TextCacheItem* item = block->cacheItem;
  if (std::abs(turnPixels - lastSaved) > kSaveDistance) {
    lastSaved = turnPixels;
    const QPointF at(0, turnPixels);
    Paragraphs* const one[] = {block};
    const std::vector<Section*> sections = Paragraphs::findSectionsBySelect(one, at, at);
    if (!sections.empty() && item) {
      HistoryService::saveChatperReadProcess(item->bookId, item->chapterId, sections.front()->charEndOffset());
    }
  }
  if (item && item->chapterIndex != controller_->currentChapterIndex)
    controller_->setCurrentChapterId(item->chapterIndex);
}
