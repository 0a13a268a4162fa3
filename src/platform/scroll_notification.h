#pragma once
// What a scrolling view tells the views around it as it moves; listeners up the
// widget tree see it in turn and may stop it from going further.

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>

class QWidget;
class QObject;

namespace platform {

// forward: towards the start (offset falling); reverse: towards the end.
enum class ScrollDirection { idle, forward, reverse };

struct ScrollMetrics {
  Qt::Orientation axis = Qt::Vertical;
  double pixels = 0;
  double minScrollExtent = 0;
  double maxScrollExtent = 0;
  double viewportDimension = 0;
  double extentAfter() const { return std::max(0.0, maxScrollExtent - pixels); }
};

struct ScrollNotification {
  enum class Kind { start, update, overscroll, end, userScroll };
  Kind kind = Kind::update;
  ScrollMetrics metrics;
  int depth = 0;                          // scrolling views passed between the source and the listener
  double scrollDelta = 0;                 // update: change of the offset
  double overscroll = 0;                  // overscroll: the part of a move that the bounds refused
  std::optional<double> dragDelta;        // start, update, overscroll made by a finger: its move along the axis
  std::optional<double> dragEndVelocity;  // end of a finger's drag: its speed along the axis, px/s
  ScrollDirection direction = ScrollDirection::idle;  // userScroll
};

class ScrollNotifications {
 public:
  // Answers true to stop the notification.
  using Listener = std::function<bool(const ScrollNotification&)>;

  // One listener per widget; it hears the widget's own scrolling (if it scrolls) and its descendants'.
  static void listen(QWidget* widget, Listener listener);
  static void unlisten(QWidget* widget);
  // Scrolling views count as boundaries for the depth.
  static void markBoundary(QWidget* scrollable);
  static void dispatch(QWidget* source, ScrollNotification notification);
};

// The parent of a widget in the tree of views, seeing through portals (a hidden tree
// that another widget paints in its place has that widget as its parent).
QWidget* logicalParent(QWidget* widget);
void setPortalOwner(QWidget* host, QWidget* owner);

}  // namespace platform
