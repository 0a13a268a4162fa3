/*
 * Lets one press at a time run an asynchronous action. A click starts press(), which sets the busy
 * flag, awaits the action and clears the flag again; setBusy() keeps the flag, the label and the
 * spinner in step.
 */
#include "common/widgets/prevent_duplicate_button.h"

#include "common/utils/tools/detached.h"
#include "common/widgets/circular_progress.h"

#include <exception>

PreventDuplicateButton::PreventDuplicateButton(const QString& label, Action action, QWidget* parent)
    : QPushButton(label, parent), label_(label), action_(std::move(action)) {
  setObjectName(QStringLiteral("PreventDuplicateButton"));
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
  setStyleSheet(
      QStringLiteral("QPushButton { background: #2196F3; color: rgba(255,255,255,178); border: none;"
                     " border-radius: 24px; font-size: 17px; }"));
  spinner_ = new CircularProgress(this);
  // White on the blue fill, as the label.
  spinner_->setDiameter(kSpinnerSide, 2.5);
  spinner_->setColor(Qt::white);
  spinner_->hide();
  connect(this, &QPushButton::clicked, this, [this] { detached(press(), QStringLiteral("button action")); });
}

QCoro::Task<> PreventDuplicateButton::press() {
  // Nothing suspends between this test and setBusy(true), so a second click cannot slip in.
  if (busy_ || !action_) co_return;
  QPointer<PreventDuplicateButton> self(this);
  setBusy(true);
  const Action action = action_;  // the button may go while the action runs
  std::exception_ptr error;
  try {
    co_await action();
  } catch (...) {
    // Kept until the button is idle again, then rethrown to whoever awaits press().
    error = std::current_exception();
  }
  if (self) self->setBusy(false);
  if (error) std::rethrow_exception(error);
}

void PreventDuplicateButton::setLabel(const QString& label) {
  label_ = label;
  // While busy the new text is only stored; setBusy(false) shows it.
  if (!busy_) setText(label_);
}

void PreventDuplicateButton::setBusy(bool busy) {
  busy_ = busy;
  setText(busy ? QString() : label_);
  spinner_->setVisible(busy);
}

void PreventDuplicateButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // Centres the spinner: in a 120 by 48 button it sits at (50, 14).
  spinner_->move((width() - kSpinnerSide) / 2, (height() - kSpinnerSide) / 2);
}
