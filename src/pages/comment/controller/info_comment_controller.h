#pragma once
// The replies of one root comment, for "/comment_info". Without its root it lists
// nothing and writes nothing.

#include "pages/comment/controller/base_comment_controller.h"

#include <QVariantMap>

class InfoCommentController : public BaseCommentController {
  Q_OBJECT

 public:
  using BaseCommentController::BaseCommentController;

  std::optional<QvCommentVO> rootQvCommentVO;

  // "subjectId" and "rootQvCommentVO" of the route; the root may be absent.
  void analysisArguments(const QVariantMap& arguments);
  // No root: an empty page at once, no request.
  QCoro::Task<CommentsResponse> getList(int page) override;
  // A reply to `target` goes to the end of the reply list; a reply to a reply names
  // whom it answers. Without a target nothing is posted.
  QCoro::Task<> postComments(std::optional<QvCommentVO> target, QString content) override;
  // Toggles a like or boredom mark of the root.
  QCoro::Task<> evaluateRoot(CommentMark type);

 signals:
  void rootChanged();
};
