#pragma once
// The top-level comments of one subject, for "/comment".

#include "pages/comment/controller/base_comment_controller.h"
#include "platform/observable.h"

#include <QVariantMap>

class CommentController : public BaseCommentController {
  Q_OBJECT

 public:
  using BaseCommentController::BaseCommentController;

  platform::Observable<QString> title{QString()};

  // "title" and "subjectId" of the route.
  void analysisArguments(const QVariantMap& arguments);
  QCoro::Task<CommentsResponse> getList(int page) override;
};
