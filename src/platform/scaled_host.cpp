#include "platform/scaled_host.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include "platform/pointer_router.h"
#include "platform/scroll_notification.h"

namespace platform {

ScaledHost::ScaledHost(QWidget* owner) : QObject(owner), owner_(owner), host_(std::make_unique<QWidget>()) {
  host_->setAttribute(Qt::WA_DontShowOnScreen);
  host_->setAttribute(Qt::WA_AcceptTouchEvents);
  host_->installEventFilter(this);
  host_->show();
  setPortalOwner(host_.get(), owner);
  PointerRouter::setPortal(owner, host_.get(), [this](QPointF p) { return ownerToHost_.map(p); });
}

ScaledHost::~ScaledHost() {
  if (host_) host_->removeEventFilter(this);
}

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

bool ScaledHost::eventFilter(QObject* watched, QEvent* event) {
  // Anything in the tree asked to be repainted: the owner paints it again.
  if (watched == host_.get() && event->type() == QEvent::UpdateRequest && owner_) owner_->update();
  return false;
}

}  // namespace platform
