/*
 * Pins a box at a fixed distance from the top of the list and lets what follows push it away.
 * layout() computes the pinned position and may move the previous sticky header up; afterLayout()
 * then limits the box to the end of its section, which needs the section's final geometry. Both
 * leave extent_ and the paint offset for place().
 */
#include "common/extension/sticky_sliver_to_box_adapter.h"

#include "platform/scroll_view.h"

StickySliverToBoxAdapter::StickySliverToBoxAdapter(QWidget* child, double topInset)
    : child_(child), pin_(topInset + kAppBarHeight) {}

StickySliverToBoxAdapter::~StickySliverToBoxAdapter() { delete child_.data(); }

void StickySliverToBoxAdapter::attach() {
  if (child_) adopt(child_);
}

double StickySliverToBoxAdapter::paintOriginFor(double consumed, double topInset) {
  return paintOriginAt(consumed, topInset + kAppBarHeight);
}

double StickySliverToBoxAdapter::paintOriginAt(double consumed, double pin) {
  // With a pin of 46, a box that begins at 30 paints 16 lower, and one that begins at 46 or beyond
  // is not shifted.
  return consumed <= pin ? pin - consumed : 0.0;
}

void StickySliverToBoxAdapter::setPin(double pin) {
  if (pin == pin_) return;
  pin_ = pin;
  markNeedsLayout();
}

// Finds the nearest earlier sticky header that has been laid out, so its paint offset can be
// moved; null when there is none.
StickySliverToBoxAdapter* StickySliverToBoxAdapter::previousSticky() const {
  if (!viewport()) return nullptr;
  StickySliverToBoxAdapter* previous = nullptr;
  for (const auto& s : viewport()->slivers()) {
    if (s.get() == this) break;
    if (auto* sticky = dynamic_cast<StickySliverToBoxAdapter*>(s.get()); sticky && sticky->hasLaidOut())
      previous = sticky;
  }
  return previous;
}

platform::SliverGeometry StickySliverToBoxAdapter::layout(const platform::SliverConstraints& c) {
  platform::SliverGeometry g;
  // A zero extent makes place() hide the box and afterLayout() skip it.
  if (!child_ || c.remainingPaintExtent <= 0) {
    extent_ = 0;
    return g;
  }
  extent_ = platform::boxExtent(child_, c.crossAxisExtent);
  const double consumed = c.viewportMainAxisExtent - c.remainingPaintExtent;
  g.paintOrigin = paintOriginAt(consumed, pin_);
  const double dry = extent_;
  g.scrollExtent = dry;
  g.paintExtent = std::min(c.remainingPaintExtent, extent_);
  g.maxPaintExtent = extent_;
  g.layoutExtent = std::clamp(std::min(extent_, dry - c.scrollOffset), 0.0, c.remainingPaintExtent);
  g.cacheExtent = platform::cachedPart(c, 0, extent_);
  g.hasVisualOverflow = true;
  g.visible = g.paintExtent > 0;
  if (c.overlap > 0) {
    // The earlier header moves up with this one's top edge until this one is pinned.
    if (StickySliverToBoxAdapter* previous = previousSticky()) {
      previous->movePaintOffset(previous->paintOffset() - c.overlap);
    }
  }
  return g;
}

void StickySliverToBoxAdapter::afterLayout() {
  if (!section_ || !section_->hasLaidOut() || extent_ <= 0) return;
  // Where the section ends in the view (above its top once scrolled past): the
  // header never lies below it.
  const double sectionEnd =
      section_->paintOffset() + section_->geometry().scrollExtent - section_->constraints().scrollOffset;
  // A box 40 high pinned at 46 whose section ends at 60 moves up to 60 - 40 = 20.
  const double top = pushedBy(paintOffset(), sectionEnd, extent_);
  if (top < paintOffset()) movePaintOffset(top);
}

void StickySliverToBoxAdapter::place(double mainOffset, double crossOffset) {
  if (!child_) return;
  child_->setVisible(extent_ > 0);
  setChildGeometry(child_, mainOffset, crossOffset, extent_, constraints().crossAxisExtent);
}
