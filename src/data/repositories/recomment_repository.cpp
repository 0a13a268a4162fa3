#include "data/repositories/recomment_repository.h"

#include "common/utils/net/http_util.h"
#include "common/values/logger.h"
#include "data/repositories/answer.h"

namespace {
const QString kRecommendByBookId = QStringLiteral("portal/recommendByBookId");
const QString kReadFeedback = QStringLiteral("portal/readFeedback");

// A free function, not a lambda: the body must own its argument for the whole run.
QCoro::Task<> sendFeedback(wire::Json body) {
  try {
    co_await HttpUtil::instance().post(kReadFeedback, std::move(body));
  } catch (const std::exception& failure) {
    // The error event has been fired already; nobody waits for this answer.
    logger().debug(QStringLiteral("readFeedback: ") + QString::fromUtf8(failure.what()));
  }
}
}  // namespace

QCoro::Task<ClassPageResponse> RecommentRepository::recommendByBookId(RecommendByBookidRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().get(kRecommendByBookId, request.toJson());
  co_return answer::record<ClassPageResponse>(info, kRecommendByBookId, answer::Data::objectRequired);
}

void RecommentRepository::readFeedback(QStringList bookIds) {
  wire::Json body = wire::Json::array();
  for (const QString& id : bookIds) body.push_back(id.toStdString());
  sendFeedback(std::move(body));
}
