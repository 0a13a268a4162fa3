/*
 * Loads one subject's comments page by page and applies the user's posts, replies, marks and
 * deletions to the loaded list. A page travels from the subclass's getList through getListWapper
 * into the list, which is built on first use and owned by the controller. Writing starts in
 * popUpKeyboard, which picks a target and hands the text to postComments. The coroutines that
 * change the list after a wait hold a QPointer and test it together with disposed_ first, because
 * the page may have closed while the request ran.
 */
#include "pages/comment/controller/base_comment_controller.h"

#include "common/services/comment_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/counts.h"
#include "data/net/request_owner.h"
#include "data/repositories/comment_repository.h"

#include <QPointer>

BaseCommentController::BaseCommentController(CommentService& commentService, UserService& userService, Input input,
                                             QObject* parent)
    : QObject(parent), input_(std::move(input)), commentService_(commentService), userService_(userService) {}

BaseCommentController::~BaseCommentController() = default;

NewPullListController<QvCommentVO>& BaseCommentController::pullRefresherOrdinaryController() {
  // Created late, so dispose() has nothing to close if nobody asked for the list. The loader holds
  // a QPointer, and a page asked for after the controller is gone gives nullopt.
  if (!list_) {
    QPointer<BaseCommentController> self(this);
    list_ = new NewPullListController<QvCommentVO>(
        [self](int page) -> QCoro::Task<std::optional<QList<QvCommentVO>>> {
          if (!self) co_return std::nullopt;
          CommentsResponse response = co_await self->getListWapper(page);
          co_return std::move(response.list);
        },
        this);
  }
  return *list_;
}

QCoro::Task<CommentsResponse> BaseCommentController::getListWapper(int page) {
  QCoro::Task<CommentsResponse> listing = RequestOwner::start(this, [this, page] { return getList(page); });
  CommentsResponse response = co_await std::move(listing);
  // The marks are set here, before the page is handed to the list; an empty page skips the
  // service.
  if (!response.list.isEmpty()) commentService().arrange(response.list);
  co_return response;
}

QCoro::Task<> BaseCommentController::popUpKeyboard(QWidget* context, std::optional<QString> hintText,
                                                   std::optional<QvCommentVO> qvCommentVO) {
  if (userService_.ifNeedLoginJump()) co_return;
  if (!input_) co_return;
  QPointer<BaseCommentController> self(this);
  const std::optional<QString> text = co_await input_(context, hintText);
  if (!self || self->disposed_ || !text) co_return;
  // Read after the input returns, so a reply target set or cleared while the user was typing
  // counts. An explicit comment wins over it.
  std::optional<QvCommentVO> target = qvCommentVO ? qvCommentVO : replyTarget;
  co_await postComments(std::move(target), *text);
}

PostCommentsRequest BaseCommentController::requestFor(const QString& subjectId,
                                                      const std::optional<QvCommentVO>& target,
                                                      const QString& content) {
  // No target and a target without an id both leave the parent empty.
  return PostCommentsRequest{
      .content = content, .parentCommentId = target ? target->commentId : std::nullopt, .subjectId = subjectId};
}

// The replaceable step of posting: this class and InfoCommentController post through it, while
// SectionCommentsController calls the repository itself.
QCoro::Task<QvCommentVO> BaseCommentController::send(PostCommentsRequest request) {
  return CommentRepository::postComments(std::move(request));
}

QCoro::Task<> BaseCommentController::postComments(std::optional<QvCommentVO> target, QString content) {
  QPointer<BaseCommentController> self(this);
  QvCommentVO posted;
  // Named: GCC 12 destroys a temporary passed to an awaited coroutine twice.
  PostCommentsRequest request = requestFor(subjectId, target, content);
  try {
    posted = co_await send(std::move(request));
  } catch (...) {
    co_return;  // the error service has shown what it shows
  }
  // The comment is already posted at this point; a closed page just skips showing it.
  if (!self || self->disposed_) co_return;
  if (target) {
    placeReply(*target, posted);
  } else {
    placeTopLevel(posted);
  }
}

void BaseCommentController::placeTopLevel(const QvCommentVO& posted) {
  NewPullListController<QvCommentVO>& list = pullRefresherOrdinaryController();
  // add() puts the comment in; showSuccess is then given a list of one, so the reported result is
  // not empty.
  list.items()->add(posted);
  list.showSuccess(QList<QvCommentVO>{posted}, Refresh::first);
}

void BaseCommentController::placeReply(const QvCommentVO& target, const QvCommentVO& posted) {
  const int row = target.commentId ? rowOf(*target.commentId) : -1;
  if (row < 0) return;  // answered a comment this list does not hold (a reply line's own reply)
  items().update(row, [&](QvCommentVO& comment) {
    // An absent total counts as 0, so the first reply makes it 1; a total of 3 becomes 4.
    comment.repliesTotal = Counts::add(comment.repliesTotal.value_or(0), 1);
    comment.replies.prepend(posted);
  });
}

QCoro::Task<bool> BaseCommentController::deleteMy(QvCommentVO comment) {
  QPointer<BaseCommentController> self(this);
  qint64 code = 0;
  DelCommentsRequest request{.commentId = comment.commentId, .subjectId = comment.subjectId, .userId = comment.userId};
  try {
    code = co_await CommentRepository::delComments(std::move(request));
  } catch (...) {
    co_return false;  // shown as a tip; the list stays
  }
  if (code != kDeleted) co_return false;
  // Still true, since the service has deleted the comment even if no list is left to update.
  if (!self || self->disposed_ || !comment.commentId) co_return true;
  // The row is searched again after each removal because the rows below move up. With ids 5, 7, 7,
  // deleting 7 removes row 1 twice, and then rowOf gives -1.
  for (int row = rowOf(*comment.commentId); row >= 0; row = rowOf(*comment.commentId)) self->items().removeAt(row);
  pullRefresherOrdinaryController().showSuccess(items().size(), Refresh::first);
  co_return true;
}

QCoro::Task<> BaseCommentController::evaluate(qint64 commentId, CommentMark type) {
  const int row = rowOf(commentId);
  if (row < 0) co_return;
  QPointer<BaseCommentController> self(this);
  // Filled inside the update callback but awaited outside it, so the list's update ends before the
  // request is waited for.
  std::optional<QCoro::Task<>> call;
  // The service changes the comment before its request leaves, and reads it no more.
  items().update(row, [&](QvCommentVO& comment) { call.emplace(commentService().evaluate(&comment, type)); });
  try {
    co_await std::move(*call);
  } catch (...) {
  }
  if (!self || self->disposed_) co_return;
  // The list may have changed during the wait, so the old row number can't be reused. The empty
  // update redraws the row, after a failed request too.
  const int now = rowOf(commentId);
  if (now >= 0) items().update(now, [](QvCommentVO&) {});
}

bool BaseCommentController::isMine(const QvCommentVO& comment) const { return isBy(comment, userService_.userId()); }

bool BaseCommentController::isBy(const QvCommentVO& comment, const std::optional<QString>& userId) {
  // An empty user id matches nothing, so a comment whose own id is empty isn't taken for the
  // user's.
  return userId && comment.userId && !userId->isEmpty() && *userId == *comment.userId;
}

int BaseCommentController::rowOf(qint64 commentId) {
  const QList<QvCommentVO>& list = items().list();
  // Gives the first match. A comment without an id equals no number and is passed over.
  for (int i = 0; i < list.size(); ++i)
    if (list[i].commentId == commentId) return i;
  return -1;
}

void BaseCommentController::dispose() {
  // Coroutines still waiting see this flag when they resume and leave the list alone, although the
  // object still exists.
  disposed_ = true;
  if (list_) list_->dispose();
}
