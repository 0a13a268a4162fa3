/*
 * Keeps at most one top-level loading window while start-up waits on a locked database, and asks
 * the retry question over it. Both entry points share the one window pointer, so asking works
 * whether or not the wait was announced first.
 */
#include "pages/global/locked_database_face.h"

#include "common/widgets/my_cupertino_dialog.h"
#include "common/widgets/state_stack.h"
#include "pages/global/my_app.h"
#include "platform/screen_adaptation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

// Deleting null does nothing, so a start that never waited needs no check here.
LockedDatabaseFace::~LockedDatabaseFace() { delete window_.data(); }

void LockedDatabaseFace::waiting() {
  // The QPointer becomes null if the window is destroyed elsewhere; the next call then builds a
  // new one.
  if (window_) return;
  window_ = new QWidget;
  window_->setObjectName(QStringLiteral("LockedDatabaseFace"));
  window_->setWindowTitle(QString::fromUtf8(MyApp::kTitle));
  window_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(window_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(StateStack::standardFace(ViewState::loading)(window_));
  window_->resize(platform::ScreenAdaptation::windowSize(window_->screen()));
  window_->show();
}

QCoro::Task<bool> LockedDatabaseFace::askRetry() {
  waiting();
  auto* text = new QLabel(QString::fromUtf8(kMessage));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  auto* dialog = new MyCupertinoDialog(QString::fromUtf8(kTitle), text, window_);
  dialog->cancelButton()->setText(QString::fromUtf8(kQuit));
  dialog->confirmButton()->setText(QString::fromUtf8(kRetry));
  const bool retry = co_await showMyCupertinoDialog(dialog);
  co_return retry;
}
