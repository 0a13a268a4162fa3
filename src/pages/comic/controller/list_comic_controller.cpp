/*
 * Turns the scroll notifications of a vertical list into the panel's percent, the monitor's
 * chapter positions, the saved reading place and the current chapter. Updates during a movement
 * feed the monitor and the panel; only the end of a movement asks the monitor which entry is in
 * view, then saves and switches chapter. The monitor is shared with the list's entries, which
 * register in it as they show. The jumps move the same scroll controller and do nothing while it
 * has no clients.
 */
#include "pages/comic/controller/list_comic_controller.h"

#include "common/services/history_service.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/tools/screen_orientation.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "platform/clock.h"
#include "platform/scroll_controller.h"

#include <algorithm>

ListComicController::ListComicController(ComicReadController* controller, MonitorViewport* monitor,
                                         platform::Orientation orientation, PanelControl* panelControl,
                                         platform::ScrollController* scrollController)
    : controller_(controller),
      monitor_(monitor),
      orientation_(orientation),
      panelControl_(panelControl),
      scrollController_(scrollController) {}

// Busy is a deadline that each update pushes 50 ms ahead, so it lapses by itself and needs no
// reset.
bool ListComicController::ifUnderWay() const {
  return scrollController_ && scrollController_->hasClients() && platform::Clock::nowMs() < busyUntil;
}

bool ListComicController::oprProgress(const platform::ScrollNotification& n) {
  if (n.metrics.axis != Qt::Vertical) return true;
  const double pixels = n.metrics.pixels;
  if (n.kind == platform::ScrollNotification::Kind::userScroll) {
    // An idle direction means that the user's scrolling has stopped, so it does not count as a
    // move.
    if (n.direction != platform::ScrollDirection::idle) userMoved_ = true;
  } else if (n.kind == platform::ScrollNotification::Kind::update) {
    monitor_->monitorChapterIntervalPosition(pixels);
    busyUntil = platform::Clock::nowMs() + kBusyMs;
    // A list that fits its viewport has an extent of 0, and the percent would divide by it.
    if (panelControl_ && n.metrics.maxScrollExtent > 0)
      panelControl_->progressBar(pixels * 100 / n.metrics.maxScrollExtent);
  } else if (n.kind == platform::ScrollNotification::Kind::end) {
    const auto entry = monitor_->monitorViewport(n.metrics.viewportDimension);
    if (!entry || !controller_) return true;
    // With chapter 4 current and the user yet to move, a shut chapter 5 in view is ignored:
    // neither its place nor the chapter change is recorded.
    if (!userMoved_ && entry->chapterIndex > controller_->currentChapterIndex) {
      const CacheItem* item = controller_->dataCache().findDataCacheByIndex(entry->listIndex);
      if (item && item->isShut()) return true;
    }
    // The place is saved only while the screen has the orientation this list was made for, as a
    // pixel offset belongs to one layout. The chapter still changes either way.
    if (ScreenOrientation::getOrientation() == orientation_) saveReadProcess(*entry, pixels);
    if (entry->chapterIndex != controller_->currentChapterIndex) controller_->setCurrentChapterId(entry->chapterIndex);
  }
  return true;
}

// The place is relative to the chapter: with 4200 recorded for the chapter before, pixel 5000 is
// saved as 800. Without such a record the offset counts from the top of the list.
void ListComicController::saveReadProcess(const ContextCache& entry, double pixels) {
  if (!controller_) return;
  CacheItem* item = controller_->dataCache().findDataCacheByIndex(entry.listIndex);
  if (!item) return;
  const auto before = monitor_->findMonitorChapterStartPosition(item->chapterIndex - 1);
  const double start = before ? before->offset : 0;
  const int screen = orientation_ == platform::Orientation::portrait ? 0 : 1;
  HistoryService::saveChatperReadProcess(item->bookId, item->chapterId, pixels - start, ReadingPlace{0, screen});
}

void ListComicController::clear() {
  monitor_->clear();
  if (panelControl_) panelControl_->reset();
}

void ListComicController::dispose() { monitor_->clear(); }

void ListComicController::jumpToPixel(double delta) {
  if (!scrollController_ || !scrollController_->hasClients()) return;
  // Set here because the notifications of an animation need not carry a user direction.
  userMoved_ = true;
  const double target = std::clamp(scrollController_->offset() - delta, 0.0, scrollController_->maxScrollExtent());
  scrollController_->animateTo(target, kJumpMs, platform::Curve::easeInOut);
}

void JumpComicList::jumpTo(double percent) {
  platform::ScrollController* scroll = list_->scrollController();
  if (!scroll || !scroll->hasClients()) return;
  scroll->jumpTo((percent - 1) * scroll->maxScrollExtent() / 100);
}

// A positive direction moves towards the start, since jumpToPixel subtracts its delta.
void JumpComicList::jumpToPixelOrPage(int direction, double distance) { list_->jumpToPixel(distance * direction); }
