/*
 * Carries a scroll notification from its source up the logical parents until a listener returns
 * true or no parent is left. Listeners, boundaries and portal owners share one process-wide
 * registry keyed by widget address, so entries are dropped when their widget is destroyed.
 */
#include "platform/scroll_notification.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace platform {
namespace {

struct Registry {
  QHash<QObject*, ScrollNotifications::Listener> listeners;
  QSet<QObject*> boundaries;
  QHash<QObject*, QPointer<QWidget>> portalOwners;
};

Registry& registry() {
  static Registry r;
  return r;
}

void forgetOnDestroy(QWidget* widget) {
  static QSet<QObject*> watched;
  if (watched.contains(widget)) return;
  watched.insert(widget);
  QObject::connect(widget, &QObject::destroyed, [](QObject* o) {
    registry().listeners.remove(o);
    registry().boundaries.remove(o);
    registry().portalOwners.remove(o);
    // A later widget may get the same address; it must be hooked afresh.
    watched.remove(o);
  });
}

}  // namespace

void ScrollNotifications::listen(QWidget* widget, Listener listener) {
  forgetOnDestroy(widget);
  registry().listeners.insert(widget, std::move(listener));
}

void ScrollNotifications::unlisten(QWidget* widget) { registry().listeners.remove(widget); }

void ScrollNotifications::markBoundary(QWidget* scrollable) {
  forgetOnDestroy(scrollable);
  registry().boundaries.insert(scrollable);
}

void ScrollNotifications::dispatch(QWidget* source, ScrollNotification n) {
  n.depth = 0;
  QPointer<QWidget> w = source;
  while (w) {
    auto it = registry().listeners.constFind(w);
    if (it != registry().listeners.constEnd()) {
      const Listener listener = *it;  // the listener may change the registry
      if (listener(n)) return;
      if (!w) return;
    }
    w = logicalParent(w);
    // Counted after the step up, so the source never counts itself: with a marked list inside
    // another, the inner one's listener sees 0, the outer one's 1.
    if (w && registry().boundaries.contains(w)) ++n.depth;
  }
}

QWidget* logicalParent(QWidget* widget) {
  if (!widget) return nullptr;
  // A real parent wins; the portal owner matters only for a parentless host.
  if (QWidget* p = widget->parentWidget()) return p;
  auto it = registry().portalOwners.constFind(widget);
  return it == registry().portalOwners.constEnd() ? nullptr : it->data();
}

void setPortalOwner(QWidget* host, QWidget* owner) {
  forgetOnDestroy(host);
  registry().portalOwners.insert(host, owner);
}

}  // namespace platform
