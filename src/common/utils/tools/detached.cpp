#include "common/utils/tools/detached.h"

#include "platform/logger.h"

#include <exception>

namespace {

QCoro::Task<> logFailure(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    logger().error(what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
  } catch (...) {
    logger().error(what + QStringLiteral(" failed"));
  }
}

}  // namespace

void detached(QCoro::Task<> task, QString what) {
  // The returned task is dropped: the work goes on, nobody waits for it.
  logFailure(std::move(task), std::move(what));
}
