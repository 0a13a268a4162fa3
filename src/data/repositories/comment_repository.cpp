/*
 * Sends each comment operation as one POST and turns the envelope into what the caller needs.
 * Reading, posting and counting go through answer::record with an object required as data, while
 * deletion hands back the envelope's code, and likes and reports drop the envelope. Nothing is
 * cached or kept between calls. The calls differ further in the tips options they pass to
 * HttpUtil.
 */
#include "data/repositories/comment_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"

namespace {
const QString kComments = QStringLiteral("portal/comments");
const QString kPostComments = QStringLiteral("portal/postComments");
const QString kPostSectionComments = QStringLiteral("portal/postSectionComments");
const QString kDelComments = QStringLiteral("portal/delComments");
const QString kEvaluate = QStringLiteral("portal/evaluate");
const QString kTipOff = QStringLiteral("portal/tipOff");
const QString kCountSectionComments = QStringLiteral("portal/countSectionComments");

using answer::Data;
}  // namespace

QCoro::Task<CommentsResponse> CommentRepository::comments(CommentsRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kComments, request.toJson());
  co_return answer::record<CommentsResponse>(info, kComments, Data::objectRequired);
}

QCoro::Task<QvCommentVO> CommentRepository::postComments(PostCommentsRequest request) {
  // The third argument is the place for a request's own HttpOptions; nullopt leaves it unset so
  // that the tips can follow it.
  const ResponseInfo info =
      co_await HttpUtil::instance().post(kPostComments, request.toJson(), std::nullopt, answer::transportTips());
  co_return answer::record<QvCommentVO>(info, kPostComments, Data::objectRequired);
}

// Takes the same request type as postComments but goes to its own path, and passes no tips
// options.
QCoro::Task<QvCommentVO> CommentRepository::postSectionComments(PostCommentsRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kPostSectionComments, request.toJson());
  co_return answer::record<QvCommentVO>(info, kPostSectionComments, Data::objectRequired);
}

QCoro::Task<CountCommentsSectionResponse> CommentRepository::countSectionComments(CountCommentsSectionRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kCountSectionComments, request.toJson());
  co_return answer::record<CountCommentsSectionResponse>(info, kCountSectionComments, Data::objectRequired);
}

QCoro::Task<qint64> CommentRepository::delComments(DelCommentsRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kDelComments, request.toJson(), std::nullopt,
                                                               answer::transportAndBusinessTips());
  // An envelope without a code answers 0, which a caller testing for 200 takes as not deleted.
  co_return info.code.value_or(0);
}

QCoro::Task<> CommentRepository::evaluate(EvaluateRequest request) {
  co_await HttpUtil::instance().post(kEvaluate, request.toJson());
}

QCoro::Task<> CommentRepository::tipOff(TipOffRequest request) {
  // The code is not handed back, so a caller cannot tell an accepted report from a refused one by
  // this call's completion.
  co_await HttpUtil::instance().post(kTipOff, request.toJson(), std::nullopt, answer::transportAndBusinessTips());
}
