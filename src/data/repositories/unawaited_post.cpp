#include "data/repositories/unawaited_post.h"

#include "common/utils/net/http_util.h"
#include "common/values/logger.h"

#include <QCoro/QCoroTask>

namespace {

int inFlight = 0;  // interface thread only

struct InFlight {
  InFlight() { ++inFlight; }
  ~InFlight() { --inFlight; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

// A free function, not a lambda: the body must own its arguments for the whole run.
QCoro::Task<> send(QString path, wire::Json body) {
  const InFlight counted;
  try {
    co_await HttpUtil::instance().post(path, std::move(body));
  } catch (const std::exception& failure) {
    logger().debug(path + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
  }
}

}  // namespace

namespace answer {

void postUnawaited(QString path, wire::Json body) { send(std::move(path), std::move(body)); }

int unawaitedPostsInFlight() { return inFlight; }

}  // namespace answer
