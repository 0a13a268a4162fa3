/*
 * Shows a small warning button whose click asks for a reason in a dialog and posts it as a report
 * on one comment. The click starts report(), which suspends while the dialog is open and then
 * hands the request to sendReport() without awaiting it. The typed reason lives in the widget, so
 * reopening the dialog brings it back.
 */
#include "pages/comment/widget/tip_off_widget.h"

#include "common/utils/tools/tips.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "data/repositories/comment_repository.h"

#include <QLineEdit>
#include <QPointer>

namespace {
// Nobody awaits this task, so a failure has to end here. The request comes by value because the
// coroutine frame must own it past the caller's return.
QCoro::Task<> sendReport(TipOffRequest request) {
  try {
    co_await CommentRepository::tipOff(std::move(request));
  } catch (...) {
    // The error service has shown its tip.
  }
}
}  // namespace

TipOffWidget::TipOffWidget(qint64 commentId, QWidget* parent) : IconToolButton(parent), commentId_(commentId) {
  setObjectName(QStringLiteral("TipOffWidget"));
  MaterialIcon::applyTo(this, QStringLiteral("warning_amber"), 18);
  // The glyph's picture in the text colour, as the glyph showed: no text shaping at every paint.
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(QSize(18, 18));
  setIcon(MaterialIcon::icon(QStringLiteral("warning_amber"), palette().color(QPalette::ButtonText), 18));
  setFixedSize(32, 32);
  connect(this, &QToolButton::clicked, this, [this] { report(); });
}

QCoro::Task<bool> TipOffWidget::report() {
  // The row may be destroyed while the dialog is open, so members are read through this pointer
  // after the await.
  QPointer<TipOffWidget> self(this);
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("TipOffReason"));
  field->setPlaceholderText(QStringLiteral("请填写举报原因不要超过50字"));
  field->setText(reason_);
  field->setStyleSheet(
      QStringLiteral("QLineEdit { background: #E8E8E8; border: none; border-radius: 4px; padding: 8px; }"));
  QPointer<QLineEdit> typed(field);
  connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { reason_ = text; });
  const QString title = QStringLiteral("举报此评论");
  std::function<bool()> check = [typed] {
    if (typed && !acceptable(typed->text())) {
      Tips::tip(QStringLiteral("字数太多"), QStringLiteral("不要超过50字"));
      return false;
    }
    return true;
  };
  const bool confirmed = co_await showMyCupertinoDialog(this, title, field, std::move(check));
  if (!confirmed || !self) co_return false;
  // True is answered once the request is started, before its outcome is known.
  sendReport(TipOffRequest{.commentId = self->commentId_, .content = self->reason_});
  co_return true;
}
