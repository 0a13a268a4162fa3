/*
 * Turns a percent or a character offset into a place in the text and moves the view there. Percent
 * jumps look up the current chapter's cached items and work within their span; character jumps
 * search the body's entries and use the index found. The paged jump hands page indexes to its turn
 * controller, the list jump pixel offsets to its scroll controller. Both hold their controllers
 * weakly and test them before use.
 */
#include "common/utils/panel/jump_text.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/data_cache.h"
#include "common/utils/list/list_text_controller.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/turn_controller.h"
#include "platform/scroll_view.h"
#include "platform/scroll_controller.h"

int JumpTextContext::findCharacter(int offset) const {
  for (int i = 0; i < body->length(); ++i) {
    // Entries that carry no character range are passed over. Both bounds count, so with ranges 0
    // to 10 and 10 to 20, offset 10 gives the earlier entry.
    const auto* entry = dynamic_cast<const CharacterOffset*>(body->get(i));
    if (entry && entry->charBeginOffset() <= offset && offset <= entry->charEndOffset()) return i;
  }
  return -1;
}

void JumpTextContext::showEntryPercent(int entry) const {
  const int n = body->length();
  // The entry itself counts as read: entry 4 of 10 gives 500 / 10 = 50, and the last one gives
  // 100.
  if (n > 0) panelControl->progressBar(static_cast<double>(entry * 100 + 100) / n);
}

std::optional<int> JumpTextPage::positionOf(double percent) const {
  const std::vector<CacheItem*> items =
      context_.cache->findDataCacheByChapterIndexId(context_.controller->currentChapterIndex);
  if (items.empty()) return std::nullopt;
  int pages = 0;
  for (const CacheItem* item : items) pages += item->count;
  // Unlike nullopt, which makes the callers stop, -1 keeps the page but still lets them update the
  // slider.
  if (pages <= 0) return -1;
  // Scaling by pages - 1 makes 100 the last page, not the one after it. With start 40 and 11
  // pages, 50 gives 45 and 100 gives 50; fractions are cut off.
  return items.front()->start + static_cast<int>((pages - 1) * percent / 100);
}

void JumpTextPage::jumpTo(double percent) {
  const std::optional<int> position = positionOf(percent);
  if (!position) return;
  if (*position >= 0 && turnController_ && turnController_->index() != *position) turnController_->jumpTo(*position);
  context_.panelControl->progressBar(percent);
}

void JumpTextPage::land(double percent) {
  const std::optional<int> position = positionOf(percent);
  if (!position) return;
  if (*position >= 0 && turnController_) turnController_->setIndex(*position);
  context_.panelControl->progressBar(percent);
}

bool JumpTextPage::ifUnderWay() const { return turnController_ && !turnController_->idle(); }

void JumpTextPage::jumpToCharacter(int offset) {
  const int i = context_.findCharacter(offset);
  if (i < 0 || !turnController_) return;
  turnController_->jumpTo(i);
  context_.showEntryPercent(i);
}

void JumpTextList::jumpTo(double percent) {
  const std::vector<CacheItem*> items =
      context_.cache->findDataCacheByChapterIndexId(context_.controller->currentChapterIndex);
  const TextCacheItem* first = nullptr;
  const TextCacheItem* last = nullptr;
  for (CacheItem* item : items) {
    const auto* text = static_cast<const TextCacheItem*>(item);
    // Items without pages are skipped, so pages.front() below has an element to return.
    if (text->pages.empty()) continue;
    if (!first) first = text;
    last = text;
  }
  if (!first || !listController_) return;
  const double top = first->pages.front()->top;
  const double bottom = last->bottom();
  platform::ScrollController* scroll = listController_->scrollController();
  // Percent 1 maps to the top itself: with top 1000 and bottom 3000, 1 gives 1000 and 51 gives
  // 2000.
  if (scroll && scroll->hasClients()) scroll->jumpTo((percent - 1) * (bottom - top) / 100 + top);
}

void JumpTextList::jumpToPixelOrPage(int direction, double distance) {
  if (listController_) listController_->jumpToPixel(distance * direction);
}

bool JumpTextList::ifUnderWay() const { return listController_ && listController_->ifUnderWay(); }

void JumpTextList::jumpToCharacter(int offset) {
  const int i = context_.findCharacter(offset);
  if (i < 0 || !listController_) return;
  platform::ScrollController* scroll = listController_->scrollController();
  // Takes every entry as one line high, counted from offset 0: entry 12 at height 30 lies at 360.
  // The height is asked for at each jump, so a changed one counts.
  if (scroll && scroll->hasClients()) scroll->jumpTo(i * lineHeight_());
  context_.showEntryPercent(i);
}
