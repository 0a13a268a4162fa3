/*
 * Turns changes anywhere on a widget's parent chain into a measurement of its visible fraction.
 * Each detector registers with a VisibilityWatch on its target and on every ancestor, and a watch
 * answers the changes WidgetWatch reports by queueing its detectors in a shared list. A zero timer
 * drains that list, and update() calls back only when the fraction differs from the last one.
 * After a reparenting the chain is rebuilt first, since the ancestors are then others.
 */
#include "platform/visibility_detector.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <algorithm>

#include "platform/widget_watch.h"

namespace platform {

// One watch on one widget, for every detector at or below it.
class VisibilityWatch : public QObject {
 public:
  static VisibilityWatch* on(QWidget* widget) {
    // The reference points into the hash, so the constructor must not add to or remove from the
    // registry before the assignment.
    VisibilityWatch*& watch = all()[widget];
    if (!watch) watch = new VisibilityWatch(widget);
    return watch;
  }
  static int count() { return int(all().size()); }

  void add(VisibilityDetector* detector) { detectors_.insert(detector); }
  void remove(VisibilityDetector* detector) {
    detectors_.remove(detector);
    if (!detectors_.isEmpty()) return;
    // Retired at once, so that no new detector finds it; deleted once its filter call is over.
    retire();
    deleteLater();
  }

  ~VisibilityWatch() override { retire(); }

 private:
  explicit VisibilityWatch(QWidget* widget) : QObject(widget), widget_(widget) {
    using Change = WidgetWatch::Change;
    watch_ = WidgetWatch::follow(widget, this,
                                 Change::reparented | Change::moved | Change::resized | Change::shown | Change::hidden |
                                     Change::windowStateChanged,
                                 [this](Change change, QObject*) { changed(change); });
  }

  void changed(WidgetWatch::Change change) {
    if (change == WidgetWatch::Change::reparented) {
      // watchAncestors() adds to and removes from the watches' sets, so the walk runs on a copy.
      const QList<VisibilityDetector*> below = detectors_.values();
      for (VisibilityDetector* d : below) {
        d->watchAncestors();
        d->schedule();
      }
      return;
    }
    for (VisibilityDetector* d : std::as_const(detectors_)) d->schedule();
  }

  static QHash<const QWidget*, VisibilityWatch*>& all() {
    static QHash<const QWidget*, VisibilityWatch*> watches;
    return watches;
  }

  // Runs from remove() and again from the destructor. The null widget_ makes the second call do
  // nothing, so a newer watch registered for the same widget stays in the registry.
  void retire() {
    if (!widget_) return;
    auto it = all().find(widget_);
    if (it != all().end() && it.value() == this) all().erase(it);
    delete watch_;
    widget_ = nullptr;
  }

  QWidget* widget_;
  QPointer<WidgetWatch> watch_;
  QSet<VisibilityDetector*> detectors_;
};

namespace {

// The detectors to measure on the next turn of the event loop, all in one go.
QList<QPointer<VisibilityDetector>>& due() {
  static QList<QPointer<VisibilityDetector>> list;
  return list;
}

void measureDue() {
  // The list is emptied before measuring: a callback that schedules a detector then finds it empty
  // and starts a new timer for the next turn.
  const QList<QPointer<VisibilityDetector>> now = std::exchange(due(), {});
  for (const QPointer<VisibilityDetector>& d : now) {
    if (d) d->update();
  }
}

}  // namespace

VisibilityDetector::VisibilityDetector(QWidget* target, Callback onChange)
    : QObject(target), target_(target), onChange_(std::move(onChange)) {
  watchAncestors();
  schedule();
}

VisibilityDetector::~VisibilityDetector() {
  unwatch();
  if (last_ > 0 && onChange_) onChange_(0);
}

int VisibilityDetector::watchedWidgetCount() { return VisibilityWatch::count(); }

double VisibilityDetector::visibleFraction(const QWidget* widget) {
  if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return 0;
  const QWidget* window = widget->window();
  if (window->isMinimized() || (window->windowState() & Qt::WindowMinimized)) return 0;
  QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
  // The full area is taken before any clipping. A box of 100 by 100 with half its width outside a
  // parent keeps 5000 of 10000, so 0.5.
  const double whole = double(box.width()) * box.height();
  for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
    box &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    if (box.isEmpty()) return 0;
  }
  return std::clamp(double(box.width()) * box.height() / whole, 0.0, 1.0);
}

void VisibilityDetector::watchAncestors() {
  // The new chain first, so that a watch shared by the old and the new one is never retired on the way.
  QList<QPointer<VisibilityWatch>> chain;
  for (QWidget* w = target_; w; w = w->parentWidget()) {
    VisibilityWatch* watch = VisibilityWatch::on(w);
    watch->add(this);
    chain << watch;
  }
  for (const QPointer<VisibilityWatch>& old : std::as_const(watches_)) {
    if (old && !chain.contains(old)) old->remove(this);
  }
  watches_ = std::move(chain);
}

void VisibilityDetector::unwatch() {
  for (const QPointer<VisibilityWatch>& w : std::exchange(watches_, {})) {
    if (w) w->remove(this);
  }
}

void VisibilityDetector::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  if (due().isEmpty()) QTimer::singleShot(0, qApp, &measureDue);
  due() << this;
}

void VisibilityDetector::update() {
  scheduled_ = false;
  const double now = visibleFraction(target_);
  // qFuzzyCompare works relative to its operands and is of no use against 0, so both sides are
  // shifted by 1.
  if (qFuzzyCompare(now + 1, last_ + 1)) return;
  last_ = now;
  if (onChange_) onChange_(now);
}

}  // namespace platform
