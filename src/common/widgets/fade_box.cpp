#include "common/widgets/fade_box.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

FadeBox::FadeBox(QWidget* parent) : QWidget(parent) {}

void FadeBox::setContent(QWidget* content) {
  if (content_ == content) return;
  if (content_) content_->deleteLater();
  content_ = content;
  if (content_) {
    content_->setParent(this);
    content_->show();
  }
  place();
  updateGeometry();
}

void FadeBox::setOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_ && !fading()) return;
  opacity_ = opacity;
  // The picture is taken again at each step: what the content shows may change meanwhile.
  if (fading() && content_) {
    content_->resize(size());
    picture_ = content_->grab(QRect(QPoint(0, 0), size()));
  } else {
    picture_ = QPixmap();
  }
  place();
  update();
}

void FadeBox::place() {
  if (!content_) return;
  // Out of the box while a picture of it stands in: still shown, so it keeps its focus.
  const QPoint at = fading() ? QPoint(-2 * std::max(width(), 1), 0) : QPoint(0, 0);
  content_->setGeometry(QRect(at, size()));
}

QSize FadeBox::sizeHint() const { return content_ ? content_->sizeHint() : QWidget::sizeHint(); }

QSize FadeBox::minimumSizeHint() const { return content_ ? content_->minimumSizeHint() : QWidget::minimumSizeHint(); }

void FadeBox::resizeEvent(QResizeEvent*) {
  place();
  // A grab here would deliver this very resize again (it is still pending while it is
  // handled): the picture is taken once the resize is done.
  if (!fading() || regrabQueued_) return;
  regrabQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    regrabQueued_ = false;
    if (fading() && content_) picture_ = content_->grab(QRect(QPoint(0, 0), size()));
    update();
  });
}

bool FadeBox::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      if (content_ && (fading() || pressed_)) {
        forward(static_cast<QMouseEvent*>(event));
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void FadeBox::forward(QMouseEvent* event) {
  // The content lies at the box's origin when it shows itself: a point on the picture is
  // the same point of the content.
  const QPoint point = event->position().toPoint();
  QWidget* target = pressed_;
  if (target && target != content_ && !content_->isAncestorOf(target)) target = nullptr;  // moved away meanwhile
  if (!target) {
    target = content_->childAt(point);
    if (!target) target = content_;
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) pressed_ = target;
  const QPointF local = target == content_ ? QPointF(point) : QPointF(target->mapFrom(content_.data(), point));
  QMouseEvent handed(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
  handed.setAccepted(true);
  // Qt hands an ignored press on to the parents itself; it stops at the content, since
  // the next parent is this box, which would hand it back down without end. What the
  // content leaves goes on from the box as the press it received.
  const QPointer<QWidget> content = content_;
  const bool stopped = content->testAttribute(Qt::WA_NoMousePropagation);
  content->setAttribute(Qt::WA_NoMousePropagation, true);
  QCoreApplication::sendEvent(target, &handed);
  if (content) content->setAttribute(Qt::WA_NoMousePropagation, stopped);
  if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) pressed_ = nullptr;
  event->setAccepted(handed.isAccepted());
}

void FadeBox::paintEvent(QPaintEvent*) {
  if (!fading() || picture_.isNull() || opacity_ <= 0) return;
  QPainter p(this);
  p.setOpacity(opacity_);
  p.drawPixmap(0, 0, picture_);
}
