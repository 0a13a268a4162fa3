#pragma once
// Scrolling views: a vertical view of slivers (lists, grids, boxes, headers), a view
// of one child along either axis, and the controller through which other views move them.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scrollable.h"
#include "platform/sliver.h"

namespace platform {

class ScrollView : public Scrollable {
  Q_OBJECT

 public:
  static constexpr double kDefaultCacheExtent = 250.0;

  explicit ScrollView(QWidget* parent = nullptr, Qt::Orientation axis = Qt::Vertical);
  ~ScrollView() override;

  // Replaces the pieces; the offset stays where it is, within the new range. Asked
  // while the view lays itself out (an item's build changed the list), the swap
  // waits for the end of that layout, which then runs again over the new pieces.
  void setSlivers(std::vector<std::unique_ptr<Sliver>> slivers);
  // Likewise deferred while the view lays itself out.
  Sliver* addSliver(std::unique_ptr<Sliver> sliver);
  const std::vector<std::unique_ptr<Sliver>>& slivers() const { return slivers_; }
  void setCacheExtent(double pixels);
  double cacheExtent() const { return cacheExtent_; }
  // Lays out again on the next turn of the event loop (a piece changed).
  void scheduleLayout();
  void layoutNow() { relayout(); }
  // Asked while the view lays itself out, a piece's change (rows inserted or removed
  // by an item's build) waits for the end of that layout, which then runs again: the
  // layout still walks the piece's items. True when it waits, false when it may run now.
  bool deferWhileLaidOut(std::function<void()> change);

 protected:
  void layoutContent() override;
  bool event(QEvent* event) override;

 private:
  // Pieces built in a rebuild that goes on rebuilding are laid out at most this often in one layout;
  // the rest waits for the next turn of the event loop.
  static constexpr int kMaxSwapsPerLayout = 8;

  void layoutPass();
  // Puts the pieces asked for during a layout in place; false when none were.
  bool takePending();

  std::vector<std::unique_ptr<Sliver>> slivers_;
  std::optional<std::vector<std::unique_ptr<Sliver>>> pendingSlivers_;
  std::vector<std::unique_ptr<Sliver>> pendingAdded_;
  std::vector<std::function<void()>> pendingChanges_;
  double cacheExtent_ = kDefaultCacheExtent;
  bool layoutScheduled_ = false;
  bool inLayout_ = false;
};

// One child scrolled along the axis; the child takes the cross extent of the view.
class SingleChildScrollView : public Scrollable {
  Q_OBJECT

 public:
  explicit SingleChildScrollView(Qt::Orientation axis, QWidget* parent = nullptr);
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }
  // The child's extent along the axis; without one, its size hint (at least the viewport),
  // followed as the child's content changes.
  void setChildExtent(std::optional<double> extent);

 protected:
  void layoutContent() override;
  bool event(QEvent* event) override;

 private:
  QPointer<QWidget> child_;
  std::optional<double> childExtent_;
};

}  // namespace platform
