/*
 * Starts requests nobody awaits and keeps a count of those still running. Both entry points hand a
 * task to settle, which awaits it and logs a std::exception, so the caller never sees the failure.
 */
#include "data/repositories/unawaited_post.h"

#include "data/net/http_util.h"
#include "platform/logger.h"

namespace {

int inFlight = 0;  // interface thread only

struct InFlight {
  InFlight() { ++inFlight; }
  ~InFlight() { --inFlight; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

// Free functions, not lambdas: a body must own its arguments for the whole run.
QCoro::Task<> settle(QCoro::Task<> request, QString what) {
  // Lives in the coroutine's frame, so the count falls on success and on failure alike.
  const InFlight counted;
  try {
    co_await std::move(request);
  } catch (const std::exception& failure) {
    logger().debug(what + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
  }
}

QCoro::Task<> post(QString path, wire::Json body) { co_await HttpUtil::instance().post(path, std::move(body)); }

}  // namespace

namespace answer {

void postUnawaited(QString path, wire::Json body) {
  // Copied first, as path itself moves into the request.
  QString what = path;
  requestUnawaited(post(std::move(path), std::move(body)), std::move(what));
}

void requestUnawaited(QCoro::Task<> request, QString what) { settle(std::move(request), std::move(what)); }

int unawaitedPostsInFlight() { return inFlight; }

}  // namespace answer
