/*
 * Filters the events of one widget and passes the chosen ones to a callback. The factory functions
 * build a watch through the same private constructor and then fill in either the change callback
 * or the paint callback. eventFilter() answers a paint event through beforePaint_, and maps other
 * events with changeOf() before testing them against the wanted flags.
 */
#include "platform/widget_watch.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <optional>

namespace platform {

namespace {

std::optional<WidgetWatch::Change> changeOf(QEvent::Type type) {
  using Change = WidgetWatch::Change;
  switch (type) {
    case QEvent::Resize:
      return Change::resized;
    case QEvent::Move:
      return Change::moved;
    case QEvent::Show:
      return Change::shown;
    case QEvent::Hide:
      return Change::hidden;
    case QEvent::ChildAdded:
      return Change::childAdded;
    case QEvent::ChildRemoved:
      return Change::childRemoved;
    case QEvent::ZOrderChange:
      return Change::restacked;
    case QEvent::ParentChange:
      return Change::reparented;
    case QEvent::WindowStateChange:
      return Change::windowStateChanged;
    default:
      return std::nullopt;
  }
}

}  // namespace

WidgetWatch::WidgetWatch(QWidget* widget, QObject* watcher) : QObject(watcher), widget_(widget) {
  setObjectName(QStringLiteral("WidgetWatch"));
  widget->installEventFilter(this);
  // A watch made by the widget's own child dies with the widget anyway; any other is left over.
  connect(widget, &QObject::destroyed, this, [this] { delete this; });
}

WidgetWatch* WidgetWatch::follow(QWidget* widget, QObject* watcher, Changes changes, OnChange onChange) {
  auto* watch = new WidgetWatch(widget, watcher);
  watch->changes_ = changes;
  watch->onChange_ = std::move(onChange);
  return watch;
}

WidgetWatch* WidgetWatch::onResize(QWidget* widget, QObject* watcher, std::function<void()> onResized) {
  return follow(widget, watcher, Change::resized,
                [onResized = std::move(onResized)](Change, QObject*) { onResized(); });
}

WidgetWatch* WidgetWatch::onPaint(QWidget* widget, QObject* watcher, BeforePaint beforePaint) {
  auto* watch = new WidgetWatch(widget, watcher);
  watch->beforePaint_ = std::move(beforePaint);
  return watch;
}

bool WidgetWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  // A true answer swallows the paint event, so the widget does not paint itself; a watch without
  // beforePaint_ lets it through.
  if (event->type() == QEvent::Paint) return beforePaint_ && beforePaint_();
  const std::optional<Change> change = changeOf(event->type());
  if (!change || !(changes_ & *change) || !onChange_) return false;
  // Only these two kinds arrive as a QChildEvent, so only they may be cast. At childAdded the
  // child may still be under construction.
  const bool aboutChild = *change == Change::childAdded || *change == Change::childRemoved;
  // The call may end this watch: it runs on a copy.
  const OnChange onChange = onChange_;
  onChange(*change, aboutChild ? static_cast<QChildEvent*>(event)->child() : nullptr);
  // No member is read after the call, since the watch may already be deleted.
  return false;
}

}  // namespace platform
