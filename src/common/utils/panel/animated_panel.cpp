#include "common/utils/panel/animated_panel.h"

#include "platform/animation_controller.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

AnimatedPanel::AnimatedPanel(QWidget* child, platform::Observable<bool>* visible, QWidget* parent)
    : QWidget(parent), child_(child), slide_(new platform::AnimationController(this, kSlideMs)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  parent->installEventFilter(this);
  connect(slide_, &platform::AnimationController::valueChanged, this, &AnimatedPanel::place);
  visible->bind(this, [this](bool shown) { slide_->animateTo(shown ? 1 : 0, kSlideMs, platform::Curve::easeInOut); });
  place();
}

bool AnimatedPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void AnimatedPanel::place() {
  const QWidget* parent = parentWidget();
  const double h = parent->height();
  const double hidden = outerTop(false, h);
  const double top = hidden + (outerTop(true, h) - hidden) * slide_->value();
  setGeometry(kMargin, static_cast<int>(top) + kMargin, std::max(0, parent->width() - 2 * kMargin), kHeight);
  setVisible(slide_->value() > 0);
  if (isVisible()) raise();
}

void AnimatedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x30, 0x30, 0x30, 0xD8));
  painter.drawRoundedRect(QRectF(rect()), 16, 16);
}
