#include "platform/scroll_view.h"

#include <QEvent>
#include <QTimer>

namespace platform {

ScrollView::ScrollView(QWidget* parent, Qt::Orientation axis) : Scrollable(axis, parent) {}

ScrollView::~ScrollView() {
  // The pieces delete their widgets while the view still stands.
  pendingChanges_.clear();
  slivers_.clear();
  pendingSlivers_.reset();
  pendingAdded_.clear();
}

void ScrollView::setSlivers(std::vector<std::unique_ptr<Sliver>> slivers) {
  if (inLayout_) {
    // The running layout still walks the old pieces (and the item being built is one of theirs).
    pendingSlivers_ = std::move(slivers);
    pendingAdded_.clear();
    return;
  }
  slivers_ = std::move(slivers);
  for (auto& s : slivers_) s->attachTo(this);
  relayout();
}

Sliver* ScrollView::addSliver(std::unique_ptr<Sliver> sliver) {
  Sliver* added = sliver.get();
  if (inLayout_) {
    if (pendingSlivers_) {
      pendingSlivers_->push_back(std::move(sliver));
    } else {
      pendingAdded_.push_back(std::move(sliver));
    }
    return added;
  }
  sliver->attachTo(this);
  slivers_.push_back(std::move(sliver));
  scheduleLayout();
  return added;
}

bool ScrollView::deferWhileLaidOut(std::function<void()> change) {
  if (!inLayout_) return false;
  pendingChanges_.push_back(std::move(change));
  return true;
}

bool ScrollView::takePending() {
  if (!pendingSlivers_ && pendingAdded_.empty() && pendingChanges_.empty()) return false;
  if (!pendingChanges_.empty()) {
    // Before any swap: the changes are of the pieces that the layout walked.
    std::vector<std::function<void()>> changes;
    changes.swap(pendingChanges_);
    inLayout_ = false;
    for (auto& change : changes) change();
    inLayout_ = true;
  }
  std::vector<std::unique_ptr<Sliver>> old;
  if (pendingSlivers_) {
    old.swap(slivers_);
    slivers_ = std::move(*pendingSlivers_);
    pendingSlivers_.reset();
    for (auto& s : slivers_) s->attachTo(this);
  }
  for (auto& s : pendingAdded_) {
    s->attachTo(this);
    slivers_.push_back(std::move(s));
  }
  pendingAdded_.clear();
  // `old` goes here, once no layout walks it any more.
  return true;
}

void ScrollView::setCacheExtent(double pixels) {
  cacheExtent_ = std::max(0.0, pixels);
  scheduleLayout();
}

void ScrollView::scheduleLayout() {
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutScheduled_ = false;
    relayout();
  });
}

bool ScrollView::event(QEvent* event) {
  // A piece's widget whose hint changed (rows added to a box, a text grown) asks its
  // parent, this view, to lay out again: measured anew, it gets the extent it now
  // needs. Without this a box measured before its own layout caught up kept the
  // smaller extent, and its content was squeezed into it for good.
  if (event->type() == QEvent::LayoutRequest) scheduleLayout();
  return Scrollable::event(event);
}

void ScrollView::layoutContent() {
  inLayout_ = true;
  layoutPass();
  int swaps = 0;
  while (takePending()) {
    if (++swaps > kMaxSwapsPerLayout) {
      inLayout_ = false;
      scheduleLayout();
      return;
    }
    layoutPass();
  }
  inLayout_ = false;
}

void ScrollView::layoutPass() {
  const double viewport = viewportExtent();
  const double cross = axis() == Qt::Vertical ? width() : height();
  double scrollOffset = pixels();
  // Pulled past the start (bouncing): everything moves down.
  double layoutOffset = scrollOffset < 0 ? -scrollOffset : 0.0;
  scrollOffset = std::max(0.0, scrollOffset);
  double maxPaintOffset = layoutOffset;
  double preceding = 0;
  double cacheOrigin = -cacheExtent_;
  double remainingCache = viewport + 2 * cacheExtent_;
  for (auto& sliver : slivers_) {
    const double sliverScrollOffset = std::max(0.0, scrollOffset);
    const double correctedCacheOrigin = std::max(cacheOrigin, -sliverScrollOffset);
    const double cacheCorrection = cacheOrigin - correctedCacheOrigin;
    SliverConstraints c;
    c.scrollOffset = sliverScrollOffset;
    c.precedingScrollExtent = preceding;
    c.overlap = maxPaintOffset - layoutOffset;
    c.remainingPaintExtent = std::max(0.0, viewport - layoutOffset);
    c.crossAxisExtent = cross;
    c.viewportMainAxisExtent = viewport;
    c.cacheOrigin = correctedCacheOrigin;
    c.remainingCacheExtent = std::max(0.0, remainingCache + cacheCorrection);
    const SliverGeometry g = sliver->runLayout(c);
    const double effective = layoutOffset + g.paintOrigin;
    sliver->runPlace(effective, 0);
    maxPaintOffset = std::max(effective + g.paintExtent, maxPaintOffset);
    scrollOffset -= g.scrollExtent;
    preceding += g.scrollExtent;
    layoutOffset += g.layout();
    if (g.cacheExtent != 0) {
      remainingCache -= g.cacheExtent - cacheCorrection;
      cacheOrigin = std::min(correctedCacheOrigin + g.cacheExtent, 0.0);
    }
  }
  for (auto& sliver : slivers_) sliver->afterLayout();
  setScrollRange(preceding - viewport);
}

SingleChildScrollView::SingleChildScrollView(Qt::Orientation axis, QWidget* parent) : Scrollable(axis, parent) {}

void SingleChildScrollView::setChild(QWidget* child) {
  if (child_ && child_ != child) child_->deleteLater();
  child_ = child;
  if (child) {
    child->setParent(this);
    child->show();
  }
  relayout();
}

void SingleChildScrollView::setChildExtent(std::optional<double> extent) {
  childExtent_ = extent;
  relayout();
}

bool SingleChildScrollView::event(QEvent* event) {
  // The child's hint changed (a part shown, hidden or added): its extent with it.
  if (event->type() == QEvent::LayoutRequest) relayout();
  return Scrollable::event(event);
}

void SingleChildScrollView::layoutContent() {
  if (!child_) {
    setScrollRange(0);
    return;
  }
  const bool vertical = axis() == Qt::Vertical;
  const double viewport = viewportExtent();
  const double cross = vertical ? width() : height();
  const double natural = boxExtent(child_, cross, axis());
  const double extent = childExtent_.value_or(std::max(natural, viewport));
  setScrollRange(extent - viewport);
  const int offset = static_cast<int>(std::lround(-pixels()));
  if (vertical) {
    child_->setGeometry(0, offset, static_cast<int>(cross), static_cast<int>(std::lround(extent)));
  } else {
    child_->setGeometry(offset, 0, static_cast<int>(std::lround(extent)), static_cast<int>(cross));
  }
}

}  // namespace platform
