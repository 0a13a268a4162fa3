/*
 * Turns comments into row widgets whose buttons call back into the controller. list() gives a
 * builder that makes each row through row(). The callbacks hold the controller by QPointer, so a
 * tap after it is gone does nothing.
 */
#include "pages/comment/widget/comment_rows.h"

#include "common/services/comment_service.h"
#include "pages/comment/controller/base_comment_controller.h"
#include "pages/comment/widget/replies_text.h"
#include "pages/comment/widget/replise_message_widget.h"

#include <QColor>
#include <QPointer>
#include <memory>

namespace CommentRows {

QString replyHint(const QvCommentVO& comment) {
  return QStringLiteral("回复: @ ") + comment.nickname.value_or(QString());
}

QWidget* row(BaseCommentController* controller, const QvCommentVO& comment, bool withRepliesText,
             const QColor& background, QWidget* parent) {
  QPointer<BaseCommentController> c(controller);
  const qint64 id = comment.commentId.value_or(0);
  RepliesText* lines = nullptr;
  // Without replies or a total text, lines stays null and the row has no reply block.
  if (withRepliesText && (!comment.replies.isEmpty() || !RepliesText::totalText(comment).isEmpty())) {
    lines = new RepliesText(comment, [c, comment] {
      if (c) c->commentService().toDetailPage(c->subjectId, comment);
    });
  }
  // The reply callback needs the row as its context, but is made before the row exists. The shared
  // pointer is filled in after construction, and turns null when the row is deleted.
  auto self = std::make_shared<QPointer<QWidget>>();
  auto* row = new RepliseMessageWidget(
      comment, lines,
      [c, id] {
        if (c) c->evaluate(id, CommentMark::like);
      },
      [c, id] {
        if (c) c->evaluate(id, CommentMark::boredom);
      },
      [c, comment, self] {
        if (!c || !*self) return;
        // Must be set before popUpKeyboard, which gets no explicit comment here and so answers
        // replyTarget.
        c->replyTarget = comment;
        c->popUpKeyboard(*self, replyHint(comment), std::nullopt);
      },
      [c, comment] {
        if (c) c->deleteMy(comment);
      },
      controller && controller->isMine(comment), true, parent);
  *self = row;
  row->setDivider(true);
  row->setBackground(background);
  return row;
}

NewPullOrdinaryRefreshWidget::Builder list(BaseCommentController* controller, bool withRepliesText,
                                           const QColor& background) {
  // The controller must not be null here, since its items are taken at once; row() itself accepts
  // null.
  QPointer<BaseCommentController> c(controller);
  return NewPullRows::list<QvCommentVO>(
      controller->pullRefresherOrdinaryController().items(),
      [c, withRepliesText, background](const QvCommentVO& comment, QWidget* parent) -> QWidget* {
        if (!c) return nullptr;
        return row(c, comment, withRepliesText, background, parent);
      });
}

}  // namespace CommentRows
