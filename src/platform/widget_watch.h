#pragma once
// Follows another widget for an object whose own look or place depends on it: a
// child that keeps its parent's size, a shadow painted under a widget, a layer
// that stacks new children, a detector that measures what is visible. The watch
// is a child of the watcher and ends with either of them, or when deleted. A watcher
// that watches its own children ends those watches in its destructor: Qt deletes the
// children after it, and their last hide would call a watcher that is half gone.

#include <QFlags>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {

class WidgetWatch : public QObject {
 public:
  enum class Change {
    resized = 1 << 0,
    moved = 1 << 1,
    shown = 1 << 2,
    hidden = 1 << 3,
    childAdded = 1 << 4,
    childRemoved = 1 << 5,
    restacked = 1 << 6,  // Qt raised or lowered the widget among its siblings
    reparented = 1 << 7,
    windowStateChanged = 1 << 8,
  };
  Q_DECLARE_FLAGS(Changes, Change)
  // `child` is the child added or removed, else null.
  using OnChange = std::function<void(Change change, QObject* child)>;
  // Answers true when it painted the widget in its stead.
  using BeforePaint = std::function<bool()>;

  // Calls `onChange` after each of `changes` of `widget` has happened.
  static WidgetWatch* follow(QWidget* widget, QObject* watcher, Changes changes, OnChange onChange);
  static WidgetWatch* onResize(QWidget* widget, QObject* watcher, std::function<void()> onResized);
  // Calls `beforePaint` each time `widget` is about to paint itself; a QPainter made on the
  // widget there paints beneath what the widget paints. The call must not end the watch.
  static WidgetWatch* onPaint(QWidget* widget, QObject* watcher, BeforePaint beforePaint);

  QWidget* widget() const { return widget_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WidgetWatch(QWidget* widget, QObject* watcher);

  QPointer<QWidget> widget_;
  Changes changes_;
  OnChange onChange_;
  BeforePaint beforePaint_;
};

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::WidgetWatch::Changes)
