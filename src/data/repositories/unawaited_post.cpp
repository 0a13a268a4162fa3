#include "data/repositories/unawaited_post.h"

#include "common/utils/net/http_util.h"
#include "common/values/logger.h"

#include <QCoro/QCoroTask>

namespace {

// A free function, not a lambda: the body must own its arguments for the whole run.
QCoro::Task<> send(QString path, wire::Json body) {
  try {
    co_await HttpUtil::instance().post(path, std::move(body));
  } catch (const std::exception& failure) {
    logger().debug(path + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
  }
}

}  // namespace

namespace answer {

void postUnawaited(QString path, wire::Json body) { send(std::move(path), std::move(body)); }

}  // namespace answer
