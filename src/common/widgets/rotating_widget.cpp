/*
 * Turns an icon button's face by painting it, since the widget itself stays as it is. A
 * pointer-down flips the target angle, the controller animates towards it, and each value it
 * reports repaints the child. The paint hook then either draws the turned face or leaves the child
 * to paint itself.
 */
#include "common/widgets/rotating_widget.h"

#include "platform/animation_controller.h"
#include "platform/pointer_router.h"
#include "platform/widget_watch.h"

#include <QIcon>
#include <QPainter>
#include <QVBoxLayout>

RotatingWidget::RotatingWidget(QAbstractButton* child, int initial, QWidget* parent)
    : QWidget(parent),
      child_(child),
      angle_(initial == 1 ? 0.0 : kHalfTurn),
      turn_(new platform::AnimationController(this, kTurnMs)) {
  setObjectName(QStringLiteral("RotatingWidget"));
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  child_->setParent(this);
  fill->addWidget(child_);
  // A pointer going down turns the icon, whether or not it becomes a press.
  connect(&platform::PointerRouter::instance(), &platform::PointerRouter::pressed, this, [this](QWidget* target) {
    // The target may be a widget inside the button, which counts as the button too.
    if (target == child_ || child_->isAncestorOf(target)) flip();
  });
  platform::WidgetWatch::onPaint(child_, this, [this] { return paintTurned(); });
  // Set before the connection below, so the starting angle shows without an animation.
  turn_->setValue(angle_ / kFullTurn);
  connect(turn_, &platform::AnimationController::valueChanged, child_, qOverload<>(&QWidget::update));
}

double RotatingWidget::turns() const { return turn_->value(); }

QSize RotatingWidget::sizeHint() const { return child_->sizeHint(); }

void RotatingWidget::flip() {
  // The exact comparison holds because the angle is only ever assigned 0.0 or kHalfTurn, never
  // computed.
  angle_ = angle_ == 0.0 ? kHalfTurn : 0.0;
  turn_->animateTo(angle_ / kFullTurn, kTurnMs);
}

bool RotatingWidget::paintTurned() {
  // Upright, the child's own painting runs, with its usual look.
  if (turns() == 0.0) return false;
  // Widgets cannot be turned: while turned, the icon button's face (its icon, or
  // the icon font's glyph in its text) is painted here about its centre.
  QPainter painter(child_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The origin goes to the centre for the turn and back again, so the drawing below uses the
  // child's plain coordinates. Half-turned, the value is 0.5 and the angle 180 degrees.
  painter.translate(child_->width() / 2.0, child_->height() / 2.0);
  painter.rotate(turns() * 360.0);
  painter.translate(-child_->width() / 2.0, -child_->height() / 2.0);
  if (!child_->icon().isNull()) {
    const QSize size = child_->iconSize();
    const QRect box(QPoint((child_->width() - size.width()) / 2, (child_->height() - size.height()) / 2), size);
    child_->icon().paint(&painter, box, Qt::AlignCenter, child_->isEnabled() ? QIcon::Normal : QIcon::Disabled);
  } else {
    painter.setFont(child_->font());
    painter.setPen(
        child_->palette().color(child_->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(child_->rect(), Qt::AlignCenter, child_->text());
  }
  return true;
}
