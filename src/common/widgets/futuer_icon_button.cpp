/*
 * Ties one asynchronous job to a click: the handler passes a guarded pointer and a copy of the
 * work to a coroutine that sets the button busy, awaits the work and sets it free again, even if
 * the button is deleted in between.
 */
#include "common/widgets/futuer_icon_button.h"

#include "platform/logger.h"

#include <QPointer>

FutuerIconButton::FutuerIconButton(Work work, const QString& icon, QWidget* parent)
    : QToolButton(parent), work_(std::move(work)) {
  setObjectName(QStringLiteral("FutuerIconButton"));
  QFont font(QStringLiteral("Material Icons"));
  font.setPixelSize(24);
  setFont(font);
  setText(icon);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] {
    if (busy_ || !work_) return;
    run(QPointer<FutuerIconButton>(this), work_);  // not awaited: the button follows the work itself
  });
}

void FutuerIconButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
}

// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once the click handler has returned.
QCoro::Task<> FutuerIconButton::run(QPointer<FutuerIconButton> self, Work work) {
  self->setBusy(true);
  try {
    QCoro::Task<> running = work();
    co_await running;
  } catch (const std::exception& error) {
    // The work reports its own failures; the button only becomes pressable again.
    logger().debug(QStringLiteral("FutuerIconButton: %1").arg(QString::fromUtf8(error.what())));
  } catch (...) {
  }
  // The guard is null if the button was deleted during the wait.
  if (self) self->setBusy(false);
}
