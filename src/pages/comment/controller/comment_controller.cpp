/*
 * Takes a title and a subject from the route and pages through that subject's comments under root
 * id 0; analysisArguments must run before the first page loads.
 */
#include "pages/comment/controller/comment_controller.h"

#include "data/repositories/comment_repository.h"

void CommentController::analysisArguments(const QVariantMap& arguments) {
  title.set(arguments.value(QStringLiteral("title")).toString());
  subjectId = arguments.value(QStringLiteral("subjectId")).toString();
}

QCoro::Task<CommentsResponse> CommentController::getList(int page) {
  return CommentRepository::comments(
      CommentsRequest{.subjectId = subjectId, .rootId = 0, .pageSize = kPageSize, .pageNum = page});
}
