/*
 * Lays out and places the pieces of a scrolling view. Each piece turns constraints into a geometry
 * in layout(), and place() then positions widgets from what that layout stored, so layout has to
 * come first. Lazy pieces keep two maps by index, the built widgets and their slots: layout fills
 * the slots and builds or drops widgets to match, while ranged changes rekey or discard widgets
 * and ask for a new layout. Padding wraps another piece, shrinking the constraints it passes in
 * and enlarging the geometry it gets back.
 */
#include "platform/sliver.h"

#include <algorithm>
#include <cmath>

#include "platform/page_layers.h"
#include "platform/scroll_view.h"

namespace platform {

// Clamps both ends to the visible window and takes the difference. Scrolled by 30 with 100 left,
// the range 0 to 80 becomes 30 to 80, so 50 is painted; a range wholly outside collapses to 0. The
// remaining extent must not be negative, since std::clamp needs ordered bounds.
double paintedPart(const SliverConstraints& c, double from, double to) {
  const double a = c.scrollOffset;
  const double b = c.scrollOffset + c.remainingPaintExtent;
  return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingPaintExtent);
}

double cachedPart(const SliverConstraints& c, double from, double to) {
  // The cache origin is zero or negative, so the window opens before the scroll offset: offset 300
  // with origin -250 starts it at 50.
  const double a = c.scrollOffset + c.cacheOrigin;
  const double b = a + c.remainingCacheExtent;
  return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingCacheExtent);
}

SliverGeometry extentGeometry(const SliverConstraints& c, double extent) {
  SliverGeometry g;
  g.scrollExtent = extent;
  g.paintExtent = paintedPart(c, 0, extent);
  g.cacheExtent = cachedPart(c, 0, extent);
  g.maxPaintExtent = extent;
  g.visible = g.paintExtent > 0;
  // Content is cut off at the far end in the first case and at the near end in the second.
  g.hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0;
  return g;
}

double boxExtent(QWidget* widget, double crossExtent, Qt::Orientation axis) {
  if (!widget) return 0;
  // Like a layout: the hint within the widget's own minimum and maximum (a fixed height holds).
  if (axis == Qt::Horizontal) {
    return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
  }
  // A widget whose height depends on its width, such as wrapped text, is asked for the height at
  // the width it will really get.
  const int hint = widget->hasHeightForWidth() ? widget->heightForWidth(static_cast<int>(std::lround(crossExtent)))
                                               : widget->sizeHint().height();
  return std::clamp(hint, widget->minimumHeight(), widget->maximumHeight());
}

void Sliver::attachTo(ScrollView* view) {
  // Set before attach(), because adopting widgets there needs the view as their parent.
  viewport_ = view;
  attach();
}

QWidget* Sliver::host() const { return viewport_; }

// A piece not yet attached to a view counts as vertical.
bool Sliver::vertical() const { return !viewport_ || viewport_->axis() == Qt::Vertical; }

void Sliver::markNeedsLayout() {
  if (viewport_) viewport_->scheduleLayout();
}

bool Sliver::deferredWhileLaidOut(std::function<void()> change) {
  // Without a view there is no layout to wait for, so the caller applies its change at once.
  return viewport_ && viewport_->deferWhileLaidOut(std::move(change));
}

void Sliver::adopt(QWidget* widget, bool shown) {
  widget->setParent(host());
  // Headers lie over the items that scroll beneath them, also over items made later.
  if (paintsOnTop()) PageLayers::place(widget, PageLayer::chrome);
  if (shown) {
    // Needed because Qt hides a widget when its parent changes.
    widget->show();
  } else {
    // Measured before it is shown: style sheets and fonts must already apply.
    widget->ensurePolished();
  }
}

void Sliver::setChildGeometry(QWidget* widget, double main, double cross, double mainExtent, double crossExtent) const {
  // Round both edges, so that neighbours meet without gaps or overlaps.
  const int m0 = static_cast<int>(std::lround(main));
  const int m1 = static_cast<int>(std::lround(main + mainExtent));
  const int c0 = static_cast<int>(std::lround(cross));
  const int c1 = static_cast<int>(std::lround(cross + crossExtent));
  if (vertical()) {
    widget->setGeometry(c0, m0, c1 - c0, m1 - m0);
  } else {
    widget->setGeometry(m0, c0, m1 - m0, c1 - c0);
  }
}

SliverGeometry Sliver::runLayout(const SliverConstraints& c) {
  // Kept for place(), which runs later without constraints of its own and reads the scroll offset
  // and cross extent from here.
  constraints_ = c;
  geometry_ = layout(c);
  laidOut_ = true;
  return geometry_;
}

void Sliver::runPlace(double mainOffset, double crossOffset) {
  paintOffset_ = mainOffset;
  crossOffset_ = crossOffset;
  place(mainOffset, crossOffset);
}

// Repeats the last placement with its cross offset, so the piece must have been placed before.
void Sliver::movePaintOffset(double mainOffset) { runPlace(mainOffset, crossOffset_); }

// --- BoxSliver ------------------------------------------------------------

BoxSliver::BoxSliver(QWidget* child) : child_(child) {}

// The pointer clears itself if the widget was already destroyed, for instance with its parent, and
// deleting null does nothing.
BoxSliver::~BoxSliver() { delete child_.data(); }

void BoxSliver::attach() {
  if (child_) adopt(child_);
}

void BoxSliver::layoutChild(const SliverConstraints& c) {
  extent_ = boxExtent(child_, c.crossAxisExtent, vertical() ? Qt::Vertical : Qt::Horizontal);
}

SliverGeometry BoxSliver::layout(const SliverConstraints& c) {
  layoutChild(c);
  return extentGeometry(c, extent_);
}

void BoxSliver::placeChild(double top, double crossOffset) {
  if (!child_) return;
  setChildGeometry(child_, top, crossOffset, extent_, constraints().crossAxisExtent);
}

void BoxSliver::place(double mainOffset, double crossOffset) {
  // The main offset is where the painted part starts, so the scrolled part goes before it: at
  // offset 0 and scrolled by 30, the box stands at -30.
  placeChild(mainOffset - constraints().scrollOffset, crossOffset);
}

// --- LazySliver -----------------------------------------------------------

LazySliver::LazySliver(int count, ItemBuilder builder) : count_(std::max(0, count)), builder_(std::move(builder)) {}

LazySliver::~LazySliver() {
  // These are plain pointers to children of the view, so the piece has to be destroyed while those
  // widgets still exist.
  for (auto& [index, widget] : items_) delete widget;
}

std::vector<int> LazySliver::builtIndexes() const {
  std::vector<int> out;
  out.reserve(items_.size());
  for (const auto& [index, widget] : items_) out.push_back(index);
  return out;
}

QWidget* LazySliver::itemAt(int index) const {
  auto it = items_.find(index);
  return it == items_.end() ? nullptr : it->second;
}

int LazySliver::indexOf(const QWidget* item) const {
  for (const auto& [index, widget] : items_) {
    if (widget == item) return index;
  }
  return -1;
}

QWidget* LazySliver::build(int index) {
  auto it = items_.find(index);
  if (it != items_.end()) return it->second;
  QWidget* w = builder_ ? builder_(index, host()) : nullptr;
  // An empty widget stands in when the builder gives none, so that each built index has a widget
  // to measure and place.
  if (!w) w = new QWidget(host());
  // Shown only in its slot: shown first, it would be sized to its own hint and
  // then to its slot, laying itself out and asking for its pictures twice.
  adopt(w, false);
  items_.emplace(index, w);
  return w;
}

// Collects the slots first, then drops what has none and builds what is lacking. Slots must ascend
// along the axis, because the loop ends at the first one starting at or past `to`. `firstAt` may
// answer too early but not too late. With 50-pixel items and a range of 100 to 300, item 1 ends at
// 100 and is left out, items 2 to 5 are wanted, and item 6 ends the loop.
void LazySliver::realize(double from, double to, const std::function<Slot(int)>& slot,
                         const std::function<int(double)>& firstAt) {
  slots_.clear();
  std::vector<int> wanted;
  for (int i = std::max(0, firstAt(from)); i < count_; ++i) {
    const Slot s = slot(i);
    if (s.main >= to) break;
    // An item of no extent ends where it starts, so the first test alone would miss it exactly at
    // `from`. This lets a grid's footer, still of extent 0, be built and so measured.
    if (s.main + s.extent > from || (s.extent == 0 && s.main >= from)) {
      wanted.push_back(i);
      slots_[i] = s;
    }
  }
  dropUnslotted();
  for (int i : wanted) build(i);
}

void LazySliver::dropUnslotted() {
  for (auto it = items_.begin(); it != items_.end();) {
    if (!slots_.count(it->first)) {
      // Deleted at once, unlike in discard(), so a widget dropped by a layout must not be in the
      // middle of handling an event.
      delete it->second;
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
}

void LazySliver::place(double mainOffset, double crossOffset) {
  const double scrolled = constraints().scrollOffset;
  for (const auto& [index, widget] : items_) {
    auto s = slots_.find(index);
    // After an insertion, removal or reset the slots are empty until the next layout; until then
    // built items stay where they are.
    if (s == slots_.end()) continue;
    setChildGeometry(widget, mainOffset + s->second.main - scrolled, crossOffset + s->second.cross, s->second.extent,
                     s->second.width);
    // A builder that hid its item on purpose keeps it hidden.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) widget->show();
  }
}

namespace {

// A row's item may be the one whose click led to the change: let its event finish first.
void discard(QWidget* item) {
  // The deletion waits for the event loop, so hiding is what takes the item off the screen now.
  item->hide();
  item->deleteLater();
}

}  // namespace

// Built widgets are kept under shifted keys: inserting 2 rows at 4 turns the items 3, 4, 5 into 3,
// 6, 7. A new map is filled because map keys cannot be changed in place. The slots are cleared
// since they still go by the old indexes.
void LazySliver::insertItems(int first, int n) {
  if (deferredWhileLaidOut([this, first, n] { insertItems(first, n); })) return;
  first = std::clamp(first, 0, count_);
  if (n <= 0) return;
  std::map<int, QWidget*> moved;
  for (auto& [index, widget] : items_) moved.emplace(index >= first ? index + n : index, widget);
  items_ = std::move(moved);
  slots_.clear();
  count_ += n;
  itemsInserted(first, n);
  markNeedsLayout();
}

void LazySliver::removeItems(int first, int n) {
  if (deferredWhileLaidOut([this, first, n] { removeItems(first, n); })) return;
  first = std::clamp(first, 0, count_);
  // Cuts the range to the rows there are: of 10 rows, removing 5 from row 8 removes 2. The count
  // and the subclass's records then shrink by the same number.
  n = std::min(n, count_ - first);
  if (n <= 0) return;
  std::map<int, QWidget*> kept;
  for (auto& [index, widget] : items_) {
    if (index < first) {
      kept.emplace(index, widget);
    } else if (index >= first + n) {
      kept.emplace(index - n, widget);
    } else {
      discard(widget);
    }
  }
  items_ = std::move(kept);
  slots_.clear();
  count_ -= n;
  itemsRemoved(first, n);
  markNeedsLayout();
}

// The count and the other indexes stay, so the slots can stay too: place() goes through the built
// items and never meets the slot of a discarded one. Indexes outside the list simply match no
// item.
void LazySliver::changeItems(int first, int n) {
  if (deferredWhileLaidOut([this, first, n] { changeItems(first, n); })) return;
  for (auto it = items_.lower_bound(first); it != items_.end() && it->first < first + n;) {
    discard(it->second);
    it = items_.erase(it);
  }
  itemsChanged(first, n);
  markNeedsLayout();
}

void LazySliver::resetItems(int count) {
  if (deferredWhileLaidOut([this, count] { resetItems(count); })) return;
  for (auto& [index, widget] : items_) discard(widget);
  items_.clear();
  slots_.clear();
  // The count moves before itemsReset(), as it does before the other hooks, so a subclass sees the
  // new number of rows.
  count_ = std::max(0, count);
  itemsReset();
  markNeedsLayout();
}

// --- ListSliver -----------------------------------------------------------

ListSliver::ListSliver(int count, ItemBuilder builder, std::optional<double> itemExtent)
    : LazySliver(count, std::move(builder)), itemExtent_(itemExtent) {}

// A fixed extent wins over measurements. Otherwise the index must lie within `measured_`, which
// layout() ensures by resizing it to the count first.
double ListSliver::extentOf(int index, double guess) const {
  if (itemExtent_) return *itemExtent_;
  const double m = measured_[static_cast<size_t>(index)];
  return m >= 0 ? m : guess;
}

double ListSliver::guessedExtent() const {
  // Items not built yet are guessed at the mean of those seen.
  double sum = 0;
  int n = 0;
  for (double v : measured_) {
    if (v >= 0) {
      sum += v;
      ++n;
    }
  }
  // With 30 and 50 measured the guess is 40; the fixed 50 serves only while nothing has been
  // measured.
  return n > 0 ? sum / n : 50.0;
}

void ListSliver::itemsInserted(int first, int n) {
  // The measurements can be shorter than the list before a layout has sized them. An insertion
  // past their end is skipped here, and the next layout fills the new rows in as unmeasured.
  if (first <= static_cast<int>(measured_.size())) measured_.insert(measured_.begin() + first, n, -1.0);
}

void ListSliver::itemsRemoved(int first, int n) {
  const int size = static_cast<int>(measured_.size());
  if (first < size) measured_.erase(measured_.begin() + first, measured_.begin() + std::min(size, first + n));
}

void ListSliver::itemsChanged(int first, int n) {
  for (int i = std::max(0, first); i < std::min(first + n, static_cast<int>(measured_.size())); ++i)
    measured_[i] = -1.0;
}

void ListSliver::itemsReset() { measured_.clear(); }

// Places items by running sums of known and guessed extents, building and measuring those that
// meet the cached area. Since each measurement can move the guess, and so the starts, it repeats
// for up to three passes before it fixes the slots.
SliverGeometry ListSliver::layout(const SliverConstraints& c) {
  // Heights depend on the width, so a new cross extent voids them all. The initial -1 differs from
  // any real width, so the first layout comes through here too.
  if (c.crossAxisExtent != measuredWidth_) {
    measured_.assign(static_cast<size_t>(count()), -1.0);
    measuredWidth_ = c.crossAxisExtent;
  }
  measured_.resize(static_cast<size_t>(count()), -1.0);
  const double from = c.scrollOffset + c.cacheOrigin;
  const double to = from + c.remainingCacheExtent;
  const Qt::Orientation axis = vertical() ? Qt::Vertical : Qt::Horizontal;
  // One entry more than there are items: extents 40, 60 and 50 give 0, 40, 100 and 150, the last
  // being the total.
  std::vector<double> starts(static_cast<size_t>(count()) + 1, 0.0);
  const auto computeStarts = [&] {
    // The guess once per pass: per item it would make a long list quadratic.
    const double guess = itemExtent_ ? 0.0 : guessedExtent();
    for (int i = 0; i < count(); ++i) starts[i + 1] = starts[i] + extentOf(i, guess);
  };
  computeStarts();
  // From the first item that meets the cached area on, each item is built and measured
  // before the next is placed after it: an item past the area is never built on a
  // guess (a list's last item may load more when it is built).
  const auto firstIndex = [&] {
    // Finds the first start beyond `from` and steps back one: with starts 0, 40, 100 and `from` at
    // 60 it finds index 2 and answers 1. The total at the end is not searched, and the max covers
    // an empty list or a `from` before the first item.
    auto it = std::upper_bound(starts.begin(), starts.end() - 1, from);
    return std::max(0, static_cast<int>(std::distance(starts.begin(), it)) - 1);
  };
  std::vector<int> wanted;
  for (int pass = 0; pass < 3; ++pass) {
    wanted.clear();
    const double guess = itemExtent_ ? 0.0 : guessedExtent();
    double at = starts[firstIndex()];
    bool changed = false;
    for (int i = firstIndex(); i < count() && at < to; ++i) {
      QWidget* item = build(i);
      double& m = measured_[static_cast<size_t>(i)];
      // A measured extent is kept, even 0, and not asked for again until its row changes or the
      // width does.
      if (!itemExtent_ && m < 0) {
        m = boxExtent(item, c.crossAxisExtent, axis);
        changed = true;
      }
      const double extent = extentOf(i, guess);
      if (at + extent > from || (extent == 0 && at >= from)) wanted.push_back(i);
      at += extent;
    }
    if (!changed) break;
    // What was measured moves the guess, and with it where the first item stands.
    computeStarts();
  }
  computeStarts();
  slots_.clear();
  for (int i : wanted) slots_[i] = Slot{starts[i], starts[i + 1] - starts[i], 0, c.crossAxisExtent};
  // Also removes items that an earlier pass built but the final starts put outside the area.
  dropUnslotted();
  // Includes guesses for unmeasured items, so the scroll range can change as more of them are
  // built.
  const double total = starts[static_cast<size_t>(count())];
  return extentGeometry(c, total);
}

// --- GridSliver -----------------------------------------------------------

GridSliver::GridSliver(int count, ItemBuilder builder, std::shared_ptr<const GridDelegate> delegate)
    : LazySliver(count, std::move(builder)), delegate_(std::move(delegate)) {}

// Works out the tile positions by arithmetic and builds only what meets the cached area. The
// footer, if there is one, is measured after it is built, so its extent is known only late in this
// layout.
SliverGeometry GridSliver::layout(const SliverConstraints& c) {
  const GridLayout grid = delegate_->layoutFor(c.crossAxisExtent);
  const int columns = std::max(1, grid.crossAxisCount);
  const bool footer = count() > 0 && isFooter_ && isFooter_(count() - 1);
  const int tiles = count() - (footer ? 1 : 0);
  // Rounds up: 7 tiles in 3 columns need (7 - 1) / 3 + 1 = 3 rows.
  const int rows = tiles > 0 ? (tiles - 1) / columns + 1 : 0;
  // The last row has no gap after it: 3 rows with a stride of 110 and tiles of 100 take 330 - 10 =
  // 320.
  const double tilesExtent =
      rows > 0 ? grid.mainAxisStride * rows - (grid.mainAxisStride - grid.childMainAxisExtent) : 0.0;
  const auto slot = [&](int i) {
    if (i >= tiles) return Slot{tilesExtent, footerExtent_, 0, c.crossAxisExtent};
    const int row = i / columns;
    const int column = i % columns;
    double cross = column * grid.crossAxisStride;
    // Mirrors the column: in a width of 330 with a stride of 110 and tiles 100 wide, column 0
    // starts at 230.
    if (grid.reverseCrossAxis) cross = c.crossAxisExtent - cross - grid.childCrossAxisExtent;
    return Slot{row * grid.mainAxisStride, grid.childMainAxisExtent, cross, grid.childCrossAxisExtent};
  };
  const auto firstAt = [&](double position) {
    if (grid.mainAxisStride <= 0) return 0;
    // Answers the first tile of the row at that position: 250 with a stride of 110 is row 2, so
    // tile 6 in 3 columns. The cap at `tiles` keeps the footer within reach when the area starts
    // below the last row.
    return std::min(tiles, static_cast<int>(std::floor(std::max(0.0, position) / grid.mainAxisStride)) * columns);
  };
  realize(c.scrollOffset + c.cacheOrigin, c.scrollOffset + c.cacheOrigin + c.remainingCacheExtent, slot, firstAt);
  if (!footer) {
    footerExtent_ = 0;
  } else if (QWidget* item = itemAt(tiles)) {
    // Measured once built: until then it takes the room it took before.
    footerExtent_ = boxExtent(item, c.crossAxisExtent, vertical() ? Qt::Vertical : Qt::Horizontal);
    // The slot was made with the old extent; without this, place() would give the footer its
    // former size.
    slots_[tiles].extent = footerExtent_;
  }
  return extentGeometry(c, tilesExtent + footerExtent_);
}

// --- PaddingSliver --------------------------------------------------------

PaddingSliver::PaddingSliver(std::unique_ptr<Sliver> inner, QMarginsF padding)
    : inner_(std::move(inner)), padding_(padding) {}

void PaddingSliver::attach() { inner_->attachTo(viewport()); }

SliverGeometry PaddingSliver::layout(const SliverConstraints& c) {
  const bool v = vertical();
  const double before = v ? padding_.top() : padding_.left();
  const double after = v ? padding_.bottom() : padding_.right();
  const double crossBefore = v ? padding_.left() : padding_.top();
  const double crossTotal = v ? padding_.left() + padding_.right() : padding_.top() + padding_.bottom();
  // Only the padding still in view uses up room: 20 before and scrolled by 5, up to 15 is painted
  // and the inner piece is not scrolled yet. Scrolled by 50, none is painted and the inner piece
  // is scrolled by 30.
  const double beforePaint = paintedPart(c, 0, before);
  SliverConstraints ic = c;
  ic.scrollOffset = std::max(0.0, c.scrollOffset - before);
  ic.cacheOrigin = std::min(0.0, c.cacheOrigin + before);
  ic.overlap = std::max(0.0, c.overlap - beforePaint);
  ic.remainingPaintExtent = c.remainingPaintExtent - beforePaint;
  ic.remainingCacheExtent = c.remainingCacheExtent - cachedPart(c, 0, before);
  ic.crossAxisExtent = std::max(0.0, c.crossAxisExtent - crossTotal);
  ic.precedingScrollExtent = before + c.precedingScrollExtent;
  // Goes through runLayout() so that the inner piece records its own constraints, which its
  // place() may read.
  const SliverGeometry child = inner_->runLayout(ic);
  const double afterStart = before + child.scrollExtent;
  const double afterPaint = paintedPart(c, afterStart, afterStart + after);
  SliverGeometry g;
  g.scrollExtent = before + child.scrollExtent + after;
  g.paintExtent =
      std::min(beforePaint + std::max(child.paintExtent, child.layout() + afterPaint), c.remainingPaintExtent);
  g.layoutExtent = std::min(beforePaint + afterPaint + child.layout(), c.remainingPaintExtent);
  g.cacheExtent = std::min(cachedPart(c, 0, before) + cachedPart(c, afterStart, afterStart + after) + child.cacheExtent,
                           c.remainingCacheExtent);
  g.maxPaintExtent = child.maxPaintExtent + before + after;
  g.visible = child.visible || g.paintExtent > 0;
  g.hasVisualOverflow = child.hasVisualOverflow;
  // Measured from the painted start, so only the visible part of the leading padding counts; what
  // has scrolled away is already left out of the main offset.
  innerOffset_ = beforePaint + child.paintOrigin;
  crossBefore_ = crossBefore;
  return g;
}

void PaddingSliver::place(double mainOffset, double crossOffset) {
  inner_->runPlace(mainOffset + innerOffset_, crossOffset + crossBefore_);
}

}  // namespace platform
