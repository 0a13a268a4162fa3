#include "platform/scaled_host.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/pointer_router.h"
#include "platform/scroll_notification.h"

#include <utility>

namespace platform {

namespace {

// Drops the paint events of one host's tree while Qt repaints its hidden window:
// nothing ever shows that window, and the owner paints the tree itself, so
// painting it there too would cost every frame twice.
class HiddenPaintFilter : public QObject {
 public:
  using QObject::QObject;
  QWidget* syncing = nullptr;

  bool eventFilter(QObject* watched, QEvent* event) override {
    return syncing && event->type() == QEvent::Paint && watched->isWidgetType() &&
           static_cast<QWidget*>(watched)->window() == syncing;
  }
};

HiddenPaintFilter* hiddenPaintFilter() {
  static QPointer<HiddenPaintFilter> filter;
  if (!filter && QCoreApplication::instance()) filter = new HiddenPaintFilter(QCoreApplication::instance());
  return filter;
}

}  // namespace

// The hidden window, which hands its repaint requests to its host.
class ScaledHost::HostWindow : public QWidget {
 public:
  explicit HostWindow(ScaledHost* scaled) : scaled_(scaled) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
    // Anything in the tree asked to be repainted: the owner paints it again.
    if (scaled_->owner_) scaled_->owner_->update();
    HiddenPaintFilter* filter = hiddenPaintFilter();
    if (!filter) return QWidget::event(event);
    // Qt still handles the request (it keeps its own books of what is dirty), without the painting.
    QWidget* before = std::exchange(filter->syncing, this);
    QCoreApplication::instance()->installEventFilter(filter);
    QWidget::event(event);
    QCoreApplication::instance()->removeEventFilter(filter);
    filter->syncing = before;
    return true;
  }

 private:
  ScaledHost* scaled_;
};

ScaledHost::ScaledHost(QWidget* owner) : QObject(owner), owner_(owner), host_(std::make_unique<HostWindow>(this)) {
  host_->setAttribute(Qt::WA_DontShowOnScreen);
  // Its window is never seen: no background to fill there (the owner draws the children only).
  host_->setAttribute(Qt::WA_NoSystemBackground);
  host_->setAttribute(Qt::WA_AcceptTouchEvents);
  host_->show();
  setPortalOwner(host_.get(), owner);
  PointerRouter::setPortal(owner, host_.get(), [this](QPointF p) { return ownerToHost_.map(p); });
}

ScaledHost::~ScaledHost() = default;

QWidget* ScaledHost::host() const { return host_.get(); }

void ScaledHost::setLayoutSize(QSize size) {
  if (host_->size() != size) host_->resize(size);
}

void ScaledHost::setOwnerToHost(const QTransform& transform) {
  ownerToHost_ = transform;
  if (owner_) owner_->update();
}

void ScaledHost::paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setTransform(ownerToHost_.inverted(), true);
  host_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.restore();
}

bool ScaledHost::forwardWheel(QWheelEvent* event) {
  const QPointF at = ownerToHost_.map(event->position());
  QWidget* target = host_->childAt(at.toPoint());
  if (!target) target = host_.get();
  // Qt does not pass a sent wheel event on to the parents: walk up as a real one would.
  for (QWidget* w = target; w; w = (w == host_.get() ? nullptr : w->parentWidget())) {
    QWheelEvent copy(w->mapFrom(host_.get(), at), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    copy.ignore();
    QCoreApplication::sendEvent(w, &copy);
    if (copy.isAccepted()) return true;
  }
  return false;
}

bool ScaledHost::isMouse(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return true;
    default:
      return false;
  }
}

bool ScaledHost::forwardMouse(QMouseEvent* event) {
  const QPointF at = ownerToHost_.map(event->position());
  const auto send = [&](QWidget* w, bool ignored) {
    const QPointF local = w->mapFrom(host_.get(), at);
    QMouseEvent copy(event->type(), local, local, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    // The router knows a delivery of the same event by its time stamp.
    copy.setTimestamp(event->timestamp());
    if (ignored) copy.ignore();
    QCoreApplication::sendEvent(w, &copy);
    return copy.isAccepted();
  };
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    mouseTarget_ = nullptr;
    QWidget* target = host_->childAt(at.toPoint());
    // Qt hands a press that a widget ignores on to its parents: walk up as a real one would.
    for (QWidget* w = target; w && w != host_.get(); w = w->parentWidget()) {
      QPointer<QWidget> alive = w;
      const bool taken = send(w, true);
      if (!alive) return true;
      if (taken) {
        mouseTarget_ = w;
        return true;
      }
      if (w->testAttribute(Qt::WA_NoMousePropagation)) break;
    }
    return false;
  }
  if (!mouseTarget_) return false;
  QPointer<QWidget> target = mouseTarget_;
  if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) mouseTarget_ = nullptr;
  send(target, false);
  return true;
}

}  // namespace platform
