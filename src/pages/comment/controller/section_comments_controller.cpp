/*
 * Lists and posts the comments of the sign carried by the latest pop event. setBottomPopEvent has
 * to come first, because getList and postComments do nothing useful without a commentsObject. A
 * post keeps its own copy of that object, so the count goes to the sign it was written for even if
 * another event arrives meanwhile.
 */
#include "pages/comment/controller/section_comments_controller.h"

#include "common/utils/list/read_controller.h"
#include "data/repositories/comment_repository.h"

SectionCommentsController::SectionCommentsController(CommentService& commentService, UserService& userService,
                                                     ReadController* readController, Input input, QObject* parent)
    : BaseCommentController(commentService, userService, std::move(input), parent), readController(readController) {}

void SectionCommentsController::setBottomPopEvent(const BottomPopEvent& event) {
  bottomPopEvent = event;
  const CommentsObject* comments = event.comments();
  // An event without comments is remembered, but the former subject and commentsObject stay.
  if (!comments) return;
  commentsObject = *comments;
  subjectId = comments->sign ? comments->sign->sign : QString();
}

void SectionCommentsController::popUpKeyboard(QWidget* context) {
  // Not awaited: a QCoro task starts at once and runs on after the returned object is dropped.
  BaseCommentController::popUpKeyboard(context, std::nullopt, std::nullopt);
}

QCoro::Task<CommentsResponse> SectionCommentsController::getList(int page) {
  if (!commentsObject) co_return CommentsResponse{};
  CommentsRequest request{.subjectId = subjectId, .rootId = 0, .pageSize = kPageSize, .pageNum = page};
  CommentsResponse response = co_await CommentRepository::comments(std::move(request));
  co_return response;
}

QCoro::Task<> SectionCommentsController::postComments(std::optional<QvCommentVO> target, QString content) {
  if (!commentsObject) co_return;
  QPointer<SectionCommentsController> self(this);
  PostCommentsRequest request = requestFor(subjectId, target, content);
  request.bookId = commentsObject->bookId;
  request.chapterId = commentsObject->chapterId;
  // The event of this post: another may come while it is on its way.
  const CommentsObject posting = *commentsObject;
  // Decided before the wait, from the event this post belongs to. For a sectionComment event the
  // new comment isn't put in the list.
  const bool listShown = bottomPopEvent && bottomPopEvent->type != BottomPopEventType::sectionComment;
  QvCommentVO posted;
  try {
    posted = co_await CommentRepository::postSectionComments(std::move(request));
  } catch (...) {
    co_return;
  }
  if (!self || self->disposed()) co_return;
  if (!target) {
    // The copy points to the same sign, so the raised count is seen by its other holders. Replies
    // leave it as it is.
    if (posting.sign) posting.sign->num += 1;
    if (self->readController) self->readController->dataCache().refresh(false, RefreshType::refreshPage);
  }
  // If the sheet moved from sign A to sign B during the request, A's count has risen, but the
  // comment must not appear among B's.
  if (!listShown || posting.sign != self->commentsObject->sign) co_return;
  if (target) {
    placeReply(*target, posted);
  } else {
    placeTopLevel(posted);
  }
}
