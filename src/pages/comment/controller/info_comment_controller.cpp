/*
 * Shows and extends the replies under one root comment. analysisArguments sets the subject and
 * root that getList needs, so it has to run before the first load. New replies are appended to the
 * list, whoever they answer, while marks on the root go through evaluateRoot, since the root is
 * kept outside the list.
 */
#include "pages/comment/controller/info_comment_controller.h"

#include "common/services/comment_service.h"
#include "data/repositories/comment_repository.h"

#include <QPointer>

void InfoCommentController::analysisArguments(const QVariantMap& arguments) {
  subjectId = arguments.value(QStringLiteral("subjectId")).toString();
  const QVariant root = arguments.value(QStringLiteral("rootQvCommentVO"));
  // Cleared first, so arguments without a root don't leave the previous one in place.
  rootQvCommentVO.reset();
  if (root.canConvert<QvCommentVO>()) rootQvCommentVO = root.value<QvCommentVO>();
}

QCoro::Task<CommentsResponse> InfoCommentController::getList(int page) {
  // A root without an id is treated like no root.
  if (!rootQvCommentVO || !rootQvCommentVO->commentId) co_return CommentsResponse{};
  CommentsRequest request{
      .subjectId = subjectId, .rootId = rootQvCommentVO->commentId, .pageSize = kPageSize, .pageNum = page};
  CommentsResponse response = co_await CommentRepository::comments(std::move(request));
  co_return response;
}

QCoro::Task<> InfoCommentController::postComments(std::optional<QvCommentVO> target, QString content) {
  if (!target) co_return;
  QPointer<InfoCommentController> self(this);
  QvCommentVO posted;
  PostCommentsRequest request = requestFor(subjectId, target, content);
  try {
    posted = co_await send(std::move(request));
  } catch (...) {
    co_return;
  }
  if (!self || self->disposed()) co_return;
  const qint64 parent = posted.parentCommentId.value_or(0);
  // Only a reply to a reply names whom it answers; one to the root reads plainly.
  posted.at = QvUser{};
  // With root 10, a reply to comment 12 has parent 12 and shows the target's nickname; a reply to
  // 10 itself leaves the name unset.
  if (parent != 0 && parent != posted.rootId.value_or(0)) posted.at.nickname = target->nickname;
  placeTopLevel(posted);
}

QCoro::Task<> InfoCommentController::evaluateRoot(CommentMark type) {
  if (!rootQvCommentVO) co_return;
  QPointer<InfoCommentController> self(this);
  QCoro::Task<> call = commentService().evaluate(&*rootQvCommentVO, type);
  // Sent once as soon as the call has started and again when it ends, even by failure, so
  // listeners can redraw both times.
  emit rootChanged();
  try {
    co_await std::move(call);
  } catch (...) {
  }
  if (self) emit self->rootChanged();
}
