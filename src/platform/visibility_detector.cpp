#include "platform/visibility_detector.h"

#include <QEvent>
#include <QTimer>

namespace platform {

VisibilityDetector::VisibilityDetector(QWidget* target, Callback onChange)
    : QObject(target), target_(target), onChange_(std::move(onChange)) {
  watchAncestors();
  schedule();
}

VisibilityDetector::~VisibilityDetector() {
  for (const QPointer<QWidget>& w : std::as_const(watched_)) {
    if (w) w->removeEventFilter(this);
  }
  if (last_ > 0 && onChange_) onChange_(0);
}

double VisibilityDetector::visibleFraction(const QWidget* widget) {
  if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return 0;
  const QWidget* window = widget->window();
  if (window->isMinimized() || (window->windowState() & Qt::WindowMinimized)) return 0;
  QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
  const double whole = double(box.width()) * box.height();
  for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
    box &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    if (box.isEmpty()) return 0;
  }
  return std::clamp(double(box.width()) * box.height() / whole, 0.0, 1.0);
}

void VisibilityDetector::watchAncestors() {
  for (const QPointer<QWidget>& w : std::as_const(watched_)) {
    if (w) w->removeEventFilter(this);
  }
  watched_.clear();
  for (QWidget* w = target_; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_ << w;
  }
}

bool VisibilityDetector::eventFilter(QObject* watched, QEvent* event) {
  Q_UNUSED(watched)
  switch (event->type()) {
    case QEvent::ParentChange:
      watchAncestors();
      schedule();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      schedule();
      break;
    default:
      break;
  }
  return false;
}

void VisibilityDetector::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] { update(); });
}

void VisibilityDetector::update() {
  scheduled_ = false;
  const double now = visibleFraction(target_);
  if (qFuzzyCompare(now + 1, last_ + 1)) return;
  last_ = now;
  if (onChange_) onChange_(now);
}

}  // namespace platform
