/*
 * Follows a page view and turns its fractional position into whole page changes, each of which
 * updates the panel, saves the chapter's percent and, when the chapter differs, makes it current.
 * Entries of all cached chapters share one run of page numbers, and an item's start and count map
 * a page back to its chapter. The panel's jumps move the same page controller, so the pages they
 * reach come back through the scrolled signal.
 */
#include "pages/comic/controller/page_comic_controller.h"

#include "common/services/history_service.h"
#include "common/utils/panel/panel_control.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

PageComicController::PageComicController(ComicReadController* controller, platform::PageController* pageController,
                                         PanelControl* panelControl, QObject* parent)
    : QObject(parent), controller_(controller), pageController_(pageController), panelControl_(panelControl) {
  connect(pageController, &platform::PageController::scrolled, this, &PageComicController::onPage);
}

bool PageComicController::ifUnderWay() const {
  return pageController_ && pageController_->hasClients() && platform::Clock::nowMs() < busyUntil;
}

double PageComicController::pagePercent(int page, int start, int count) {
  // A chapter of one entry has no second page to divide by: its start is its place.
  if (count <= 1) return 0;
  // A chapter of 5 entries starting at page 10 gives 0 at page 10, 50 at page 12 and 100 at page
  // 14.
  return double(page - start) * 100 / (count - 1);
}

void PageComicController::onPage(double page) {
  if (!pageController_ || !pageController_->hasClients() || !controller_) return;
  // Set before the page comparison, so that movement within one page also counts as under way.
  busyUntil = platform::Clock::nowMs() + kBusyMs;
  // The page changes at the halfway point: 3.4 is still page 3, 3.6 is page 4. The comparison
  // below lets each change through once instead of saving on every step of the animation.
  const int e = static_cast<int>(std::lround(page));
  if (e == lastPage) return;
  lastPage = e;
  const double extent = pageController_->maxScrollExtent();
  if (panelControl_ && extent > 0) panelControl_->progressBar(pageController_->pixels() * 100 / extent);
  CacheItem* item = controller_->dataCache().findDataCacheByIndex(e);
  if (!item) return;
  HistoryService::saveChatperReadProcess(item->bookId, item->chapterId, pagePercent(e, item->start, item->count),
                                         ReadingPlace{1, std::nullopt});
  if (item->chapterIndex != controller_->currentChapterIndex) controller_->setCurrentChapterId(item->chapterIndex);
}

void PageComicController::clear() {
  if (panelControl_) panelControl_->reset();
}

// Of 20 pages, 50 percent names page 10; 100 percent gives 20, which the clamp brings back to the
// last page, 19.
int JumpComicPage::targetPage(int pages, double percent) {
  if (pages <= 0) return 0;
  return std::clamp(static_cast<int>(std::floor(pages * percent / 100)), 0, pages - 1);
}

void JumpComicPage::jumpTo(double percent) {
  platform::PageController* pages = pages_->pageController();
  if (!pages || !pages->hasClients() || !controller_) return;
  int total = 0;
  const DataCache<CacheItem>& cache = controller_->dataCache();
  // The sum counts entries of every cached chapter, comment tiles and the like included, because
  // the page view numbers them all.
  for (const auto& item : cache.items()) total += item->count;
  if (total > 0) {
    const int target = targetPage(total, percent);
    if (static_cast<int>(std::lround(pages->page())) != target) pages->jumpToPage(target);
  }
  // The panel gets the asked percent even when the target is the page already shown and nothing
  // moves.
  if (panelControl_) panelControl_->progressBar(percent);
}

// A positive direction goes back one page. The distance has no meaning here, as a turn is always
// one page.
void JumpComicPage::jumpToPixelOrPage(int direction, double) {
  platform::PageController* pages = pages_->pageController();
  if (!pages || !pages->hasClients()) return;
  const int now = static_cast<int>(std::lround(pages->page()));
  pages->animateToPage(direction > 0 ? now - 1 : now + 1, PageComicController::kTurnMs, platform::Curve::easeInOut);
}
