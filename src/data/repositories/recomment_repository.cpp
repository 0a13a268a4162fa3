/*
 * Asks for books similar to one book and reports which recommended cards were seen. The first call
 * is awaited and needs an object as data; the second is handed to postUnawaited and returns at
 * once.
 */
#include "data/repositories/recomment_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/repositories/unawaited_post.h"

namespace {
const QString kRecommendByBookId = QStringLiteral("portal/recommendByBookId");
const QString kReadFeedback = QStringLiteral("portal/readFeedback");
}  // namespace

QCoro::Task<ClassPageResponse> RecommentRepository::recommendByBookId(RecommendByBookidRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().get(kRecommendByBookId, request.toJson());
  co_return answer::record<ClassPageResponse>(info, kRecommendByBookId, answer::Data::objectRequired);
}

void RecommentRepository::readFeedback(QStringList bookIds) {
  // Created as an array explicitly: an empty list then goes out as [], where a default Json value
  // would be null. The ids are sent as strings.
  wire::Json body = wire::Json::array();
  for (const QString& id : bookIds) body.push_back(id.toStdString());
  answer::postUnawaited(kReadFeedback, std::move(body));
}
