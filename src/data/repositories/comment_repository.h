#pragma once
// Book, chapter and paragraph comments: lists, posts, deletion, likes, reports
// and the per-paragraph counts of a chapter.

#include "data/entities/comment_entities.h"

#include <QCoro/QCoroTask>

class CommentRepository {
 public:
  // Each of these needs an object as data; anything else fails the call.
  static QCoro::Task<CommentsResponse> comments(CommentsRequest request);
  static QCoro::Task<QvCommentVO> postComments(PostCommentsRequest request);
  static QCoro::Task<QvCommentVO> postSectionComments(PostCommentsRequest request);
  static QCoro::Task<CountCommentsSectionResponse> countSectionComments(CountCommentsSectionRequest request);

  // Answers the envelope's code once the answer has come: only 200 means the comment is gone.
  static QCoro::Task<qint64> delComments(DelCommentsRequest request);
  // Complete once the answer has come, whatever its code.
  static QCoro::Task<> evaluate(EvaluateRequest request);
  static QCoro::Task<> tipOff(TipOffRequest request);
};
