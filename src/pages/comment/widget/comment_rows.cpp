#include "pages/comment/widget/comment_rows.h"

#include "common/services/comment_service.h"
#include "common/widgets/my_divider.h"
#include "pages/comment/controller/base_comment_controller.h"
#include "pages/comment/widget/replies_text.h"
#include "pages/comment/widget/replise_message_widget.h"

#include <QPointer>
#include <QVBoxLayout>

namespace CommentRows {

QString replyHint(const QvCommentVO& comment) {
  return QStringLiteral("回复: @ ") + comment.nickname.value_or(QString());
}

QWidget* row(BaseCommentController* controller, const QvCommentVO& comment, bool withRepliesText, QWidget* parent) {
  QPointer<BaseCommentController> c(controller);
  const qint64 id = comment.commentId.value_or(0);
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  RepliesText* lines = nullptr;
  if (withRepliesText && (!comment.replies.isEmpty() || !RepliesText::totalText(comment).isEmpty())) {
    lines = new RepliesText(comment, [c, comment] {
      if (c) CommentService::to().toDetailPage(c->subjectId, comment);
    });
  }
  column->addWidget(new RepliseMessageWidget(
      comment, lines,
      [c, id] {
        if (c) c->evaluate(id, CommentService::kLike);
      },
      [c, id] {
        if (c) c->evaluate(id, CommentService::kBoredom);
      },
      [c, comment, box] {
        if (!c) return;
        c->replyTarget = comment;
        c->popUpKeyboard(box, replyHint(comment), std::nullopt);
      },
      [c, comment] {
        if (c) c->deleteMy(comment);
      },
      true, box));
  column->addWidget(MyDivider::VERTICAL_COMMONTS(box));
  return box;
}

NewPullOrdinaryRefreshWidget::Builder list(BaseCommentController* controller, bool withRepliesText) {
  QPointer<BaseCommentController> c(controller);
  return NewPullRows::list<QvCommentVO>(controller->pullRefresherOrdinaryController().items(),
                                        [c, withRepliesText](const QvCommentVO& comment, QWidget* parent) -> QWidget* {
                                          if (!c) return nullptr;
                                          return row(c, comment, withRepliesText, parent);
                                        });
}

}  // namespace CommentRows
