#pragma once
// The comments of a chapter or paragraph sign in a reader: the sheet's list and
// the selection menu's write-only input. A new top-level comment raises the sign's
// count and has the reader redraw in place.

#include "common/utils/pop/pop_up_comments_controller.h"
#include "pages/comment/controller/base_comment_controller.h"

#include <QPointer>

class ReadController;

class SectionCommentsController : public BaseCommentController, public PopUpCommentsController {
  Q_OBJECT

 public:
  SectionCommentsController(CommentService& commentService, UserService& userService, ReadController* readController,
                            Input input, QObject* parent = nullptr);

  QPointer<ReadController> readController;
  std::optional<CommentsObject> commentsObject;
  std::optional<BottomPopEvent> bottomPopEvent;

  // Takes the event's sign as the subject.
  void setBottomPopEvent(const BottomPopEvent& event) override;
  void clearReplyTarget() override { replyTarget.reset(); }
  void popUpKeyboard(QWidget* context) override;
  using BaseCommentController::popUpKeyboard;
  NewPullListController<QvCommentVO>& pullRefresherOrdinaryController() override {
    return BaseCommentController::pullRefresherOrdinaryController();
  }
  void dispose() override { BaseCommentController::dispose(); }

  // Before any event: an empty page at once, no request.
  QCoro::Task<CommentsResponse> getList(int page) override;
  QCoro::Task<> postComments(std::optional<QvCommentVO> target, QString content) override;
};
