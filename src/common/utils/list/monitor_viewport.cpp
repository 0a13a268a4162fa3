/*
 * Keeps a record of each entry view put in, measures the views in window coordinates, and derives
 * from them the entry that shows most and the offsets where chapters end. `order_` and `contexts_`
 * must hold the same keys, because the loops walk the first and look up the second with at().
 */
#include "common/utils/list/monitor_viewport.h"

#include <algorithm>

void MonitorViewport::put(int listIndex, ContextCache cache) {
  if (!contexts_.count(listIndex)) order_.push_back(listIndex);
  contexts_[listIndex] = std::move(cache);
}

void MonitorViewport::clear() {
  contexts_.clear();
  order_.clear();
  chapterEnds_.clear();
}

std::optional<QRectF> MonitorViewport::findRect(const ContextCache& cache) {
  QWidget* view = cache.context.data();
  // A destroyed view reads as null here, and a hidden or flat one counts as unmounted too.
  if (!view || !view->isVisible() || view->height() <= 0) return std::nullopt;
  const QPoint topLeft = view->mapTo(view->window(), QPoint(0, 0));
  return QRectF(topLeft, QSizeF(view->size()));
}

void MonitorViewport::monitorChapterIntervalPosition(double pixels) {
  for (const int key : order_) {
    const ContextCache& c = contexts_.at(key);
    // The first measurement of a chapter's end stands until clear().
    if (!c.last || chapterEnds_.count(c.chapterIndex)) continue;
    if (const auto box = findRect(c)) {
      // With the list at 1000 and the last view at top 200, height 600, the end is 1000 + 200 +
      // 600 + 80 = 1880.
      chapterEnds_[c.chapterIndex] = ChapterReadOffset{pixels + box->top() + box->height() + kChapterEndGap};
    }
  }
}

std::optional<ChapterReadOffset> MonitorViewport::findMonitorChapterStartPosition(int chapterIndex) const {
  const auto it = chapterEnds_.find(chapterIndex);
  if (it == chapterEnds_.end()) return std::nullopt;
  return it->second;
}

std::optional<ContextCache> MonitorViewport::monitorViewport(double height) {
  std::optional<ContextCache> best;
  double bestVisible = 0;
  std::vector<int> gone;
  for (const int key : order_) {
    const ContextCache& c = contexts_.at(key);
    const auto box = findRect(c);
    if (!box) {
      gone.push_back(key);
      continue;
    }
    if (box->top() > height || box->bottom() < kMinVisible) continue;
    // In a height of 800, a view from -200 to 300 shows 300 and one from 300 to 1100 shows 500, so
    // the second wins; on a tie the one put first stays.
    const double visible = std::min(box->bottom(), height) - std::max(box->top(), 0.0);
    if (!best || visible > bestVisible) {
      best = c;
      bestVisible = visible;
    }
  }
  // Erased only now, since erasing from `order_` inside the loop above would invalidate its
  // iteration.
  for (const int key : gone) {
    contexts_.erase(key);
    order_.erase(std::find(order_.begin(), order_.end(), key));
  }
  return best;
}
