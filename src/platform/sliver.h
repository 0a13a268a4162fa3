#pragma once
// The pieces that a ScrollView lays out one after another along its axis: a box, a
// lazily built list or grid, padding around another piece. Each piece answers how
// much of the scroll range it takes and how much of the viewport it paints, given how
// far it is scrolled and how much room is left; so pinned and sticky headers, and
// items built only when they come within the cache extent, are ordinary pieces.

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class ScrollView;

struct SliverConstraints {
  double scrollOffset = 0;           // how much of this piece lies above the viewport's top
  double precedingScrollExtent = 0;  // scroll range taken by the pieces before it
  double overlap = 0;                // how far earlier pieces paint over its start (pinned headers)
  double remainingPaintExtent = 0;   // viewport left from where this piece begins
  double crossAxisExtent = 0;
  double viewportMainAxisExtent = 0;
  double cacheOrigin = 0;  // <= 0: where the cached area begins, relative to scrollOffset
  double remainingCacheExtent = 0;
};

struct SliverGeometry {
  double scrollExtent = 0;
  double paintExtent = 0;
  double paintOrigin = 0;
  std::optional<double> layoutExtent;  // defaults to paintExtent
  double maxPaintExtent = 0;
  double cacheExtent = 0;
  bool visible = false;
  bool hasVisualOverflow = false;
  double layout() const { return layoutExtent.value_or(paintExtent); }
};

// The part of [from, to) that is painted, for a piece scrolled as `c` says.
double paintedPart(const SliverConstraints& c, double from, double to);
// Likewise within the cached area.
double cachedPart(const SliverConstraints& c, double from, double to);
// The geometry of a piece that scrolls as one run of `extent` pixels.
SliverGeometry extentGeometry(const SliverConstraints& c, double extent);

class Sliver {
 public:
  virtual ~Sliver() = default;
  virtual SliverGeometry layout(const SliverConstraints& constraints) = 0;
  // Puts the piece's painted start at `mainOffset` from the viewport's top.
  virtual void place(double mainOffset, double crossOffset) = 0;

  const SliverGeometry& geometry() const { return geometry_; }
  const SliverConstraints& constraints() const { return constraints_; }
  double paintOffset() const { return paintOffset_; }
  bool hasLaidOut() const { return laidOut_; }
  ScrollView* viewport() const { return viewport_; }
  // Moves an already placed piece (a sticky header pushed up by the next one).
  void movePaintOffset(double mainOffset);
  // Pieces that paint over the ones after them (headers): their widgets lie in the
  // view's chrome layer.
  virtual bool paintsOnTop() const { return false; }
  // Once every piece of the view has been laid out and placed (a header that follows
  // where a later piece ends).
  virtual void afterLayout() {}

 protected:
  // The widget that the piece's widgets are children of.
  QWidget* host() const;
  virtual void attach() {}
  void markNeedsLayout();
  // True when the change must wait for the end of the view's layout under way (it
  // then runs there).
  bool deferredWhileLaidOut(std::function<void()> change);
  // Makes a widget one of this piece's: a child of the view, shown unless `shown`
  // is false (it is then shown where it is first placed).
  void adopt(QWidget* widget, bool shown = true);
  // Places a widget by main and cross position within the view.
  void setChildGeometry(QWidget* widget, double main, double cross, double mainExtent, double crossExtent) const;
  bool vertical() const;

 private:
  friend class ScrollView;
  friend class PaddingSliver;
  void attachTo(ScrollView* view);
  SliverGeometry runLayout(const SliverConstraints& c);
  void runPlace(double mainOffset, double crossOffset);
  ScrollView* viewport_ = nullptr;
  SliverGeometry geometry_;
  SliverConstraints constraints_;
  double paintOffset_ = 0;
  double crossOffset_ = 0;
  bool laidOut_ = false;
};

// Extent of a widget along the axis, laid out at the cross extent: its height for that
// width, or its size hint, within its minimum and maximum size.
double boxExtent(QWidget* widget, double crossExtent, Qt::Orientation axis = Qt::Vertical);

// One box: the whole widget scrolls as one piece.
class BoxSliver : public Sliver {
 public:
  explicit BoxSliver(QWidget* child);
  ~BoxSliver() override;
  SliverGeometry layout(const SliverConstraints& c) override;
  void place(double mainOffset, double crossOffset) override;
  QWidget* child() const { return child_; }

 protected:
  void attach() override;
  double childExtent() const { return extent_; }
  // Subclasses that paint the box elsewhere than at its scroll position.
  void placeChild(double top, double crossOffset);
  void layoutChild(const SliverConstraints& c);

 private:
  QPointer<QWidget> child_;
  double extent_ = 0;
};

using ItemBuilder = std::function<QWidget*(int index, QWidget* parent)>;

// Items built only while they lie within the viewport and its cache extent, and
// destroyed when they leave it.
class LazySliver : public Sliver {
 public:
  LazySliver(int count, ItemBuilder builder);
  ~LazySliver() override;
  int count() const { return count_; }
  // The indexes whose items exist now, ascending.
  std::vector<int> builtIndexes() const;
  QWidget* itemAt(int index) const;
  // The index of a built item, or -1.
  int indexOf(const QWidget* item) const;
  void place(double mainOffset, double crossOffset) override;

  // Ranged changes of the rows behind the items; built items of other rows are kept.
  // Asked while the view lays itself out (an item's build changed the rows), a change
  // applies at the end of that layout.
  // Rows [first, first + n) were inserted: built items after them move along.
  void insertItems(int first, int n);
  // Rows [first, first + n) were removed.
  void removeItems(int first, int n);
  // Rows [first, first + n) changed: their built items are made again.
  void changeItems(int first, int n);
  // Every row changed and there are `count` of them now.
  void resetItems(int count);

 protected:
  // Told of each ranged change after the count has moved, so that a subclass keeps
  // what it knows of each row (a list its measured extents) in step.
  virtual void itemsInserted(int first, int n) { (void)first, (void)n; }
  virtual void itemsRemoved(int first, int n) { (void)first, (void)n; }
  virtual void itemsChanged(int first, int n) { (void)first, (void)n; }
  virtual void itemsReset() {}
  // Layout position of an item within the piece: main start, main extent, cross start, cross extent.
  struct Slot {
    double main = 0, extent = 0, cross = 0, width = 0;
  };
  // Builds and drops items so that exactly those meeting [from, to) exist.
  void realize(double from, double to, const std::function<Slot(int)>& slot, const std::function<int(double)>& firstAt);
  QWidget* build(int index);
  // Destroys the items that have no slot.
  void dropUnslotted();
  std::map<int, QWidget*> items_;
  std::map<int, Slot> slots_;

 private:
  int count_;
  ItemBuilder builder_;
};

// A list of items of their own heights (or one fixed height).
class ListSliver : public LazySliver {
 public:
  ListSliver(int count, ItemBuilder builder, std::optional<double> itemExtent = std::nullopt);
  SliverGeometry layout(const SliverConstraints& c) override;
  void setItemExtent(std::optional<double> extent) { itemExtent_ = extent; }

 protected:
  void itemsInserted(int first, int n) override;
  void itemsRemoved(int first, int n) override;
  void itemsChanged(int first, int n) override;
  void itemsReset() override;

 private:
  double extentOf(int index, double guess) const;
  double guessedExtent() const;
  std::optional<double> itemExtent_;
  std::vector<double> measured_;  // < 0 until built once
  double measuredWidth_ = -1;
};

// The tile geometry of a grid for its cross extent.
struct GridLayout {
  int crossAxisCount = 1;
  double mainAxisStride = 0;
  double crossAxisStride = 0;
  double childMainAxisExtent = 0;
  double childCrossAxisExtent = 0;
  bool reverseCrossAxis = false;
};

class GridDelegate {
 public:
  virtual ~GridDelegate() = default;
  virtual GridLayout layoutFor(double crossAxisExtent) const = 0;
};

class GridSliver : public LazySliver {
 public:
  GridSliver(int count, ItemBuilder builder, std::shared_ptr<const GridDelegate> delegate);
  SliverGeometry layout(const SliverConstraints& c) override;
  // The last item, while `isFooter` says it is one (a list's load tag), stands under
  // the tiles across the whole width, as tall as it asks to be.
  void setFooter(std::function<bool(int index)> isFooter) { isFooter_ = std::move(isFooter); }

 private:
  std::shared_ptr<const GridDelegate> delegate_;
  std::function<bool(int)> isFooter_;
  double footerExtent_ = 0;
};

// Space around another piece.
class PaddingSliver : public Sliver {
 public:
  PaddingSliver(std::unique_ptr<Sliver> inner, QMarginsF padding);
  SliverGeometry layout(const SliverConstraints& c) override;
  void place(double mainOffset, double crossOffset) override;
  bool paintsOnTop() const override { return inner_->paintsOnTop(); }
  Sliver* inner() const { return inner_.get(); }

 protected:
  void attach() override;

 private:
  std::unique_ptr<Sliver> inner_;
  QMarginsF padding_;
  double innerOffset_ = 0;
  double crossBefore_ = 0;
};

}  // namespace platform
