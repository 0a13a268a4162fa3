#pragma once
// The rows of the comment lists, wired to their controller: like and boredom
// marks, reply (the comment becomes the reply target), delete or report, and the
// reply lines that open the comment's own page.

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "data/entities/comment_entities.h"

class BaseCommentController;
class QColor;
class QWidget;

namespace CommentRows {

// "回复: @ " + the comment's nickname.
QString replyHint(const QvCommentVO& comment);

// One row of `controller`'s list with a divider below, on the list's `background`;
// `withRepliesText` adds the reply lines.
QWidget* row(BaseCommentController* controller, const QvCommentVO& comment, bool withRepliesText,
             const QColor& background, QWidget* parent);

// The list of `controller`'s comments on the screen's `background`.
NewPullOrdinaryRefreshWidget::Builder list(BaseCommentController* controller, bool withRepliesText,
                                           const QColor& background);

}  // namespace CommentRows
