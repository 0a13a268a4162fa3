#pragma once
// Reports how much of a widget the user can see, from 0 to 1: the part of its box
// left inside every ancestor's box, and nothing at all while it or an ancestor is
// hidden (another tab, a page beneath the top one) or its window is minimised.
//
// The detectors of one subtree share their watchers: each widget on the way up is
// watched once, however many detectors sit below it, and the detectors that a
// change touches are measured together on the next turn of the event loop.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class VisibilityWatch;

class VisibilityDetector : public QObject {
  Q_OBJECT

 public:
  using Callback = std::function<void(double visibleFraction)>;

  // Owned by `target`; `onChange` hears every change of the fraction (and 0 when the target goes).
  VisibilityDetector(QWidget* target, Callback onChange);
  ~VisibilityDetector() override;

  static double visibleFraction(const QWidget* widget);
  // Measures now instead of on the next turn of the event loop.
  void update();
  // The widget itself and its ancestors, each watched once for all detectors.
  static int watchedWidgetCount();

 private:
  friend class VisibilityWatch;
  void watchAncestors();
  void unwatch();
  void schedule();

  QPointer<QWidget> target_;
  Callback onChange_;
  QList<QPointer<VisibilityWatch>> watches_;
  double last_ = 0;
  bool scheduled_ = false;
};

}  // namespace platform
