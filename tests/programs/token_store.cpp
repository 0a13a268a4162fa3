// The client's preferences store started as the client starts it, one process per
// start, for the cases that put it on a private session bus:
//   orvelle-token-store seal <token>   stores the sign-in token; prints "sealed" or "failed"
//   orvelle-token-store open           prints "token=" and the stored token ("" when unreadable)
// --clock-scale <n> runs the client's clock n times faster (its time-outs with it).

#include "common/services/storage_service.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<int> run(QStringList arguments) {
  StorageService* store = co_await StorageService::init();
  if (arguments.value(0) == QLatin1String("seal") && arguments.size() == 2) {
    const bool sealed = co_await store->setToken(arguments[1]);
    std::printf("%s\n", sealed ? "sealed" : "failed");
    co_return sealed ? 0 : 1;
  }
  if (arguments.value(0) == QLatin1String("open") && arguments.size() == 1) {
    std::printf("token=%s\n", store->getToken().toUtf8().constData());
    co_return 0;
  }
  std::fprintf(stderr, "usage: orvelle-token-store [--clock-scale n] seal <token> | open\n");
  co_return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orvelle"));
  QCoreApplication::setOrganizationName(QStringLiteral("orvelle"));
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.value(0) == QLatin1String("--clock-scale")) {
    platform::Clock::setScale(arguments.value(1).toDouble());
    platform::Clock::setPeerScale(arguments.value(1).toDouble());
    arguments = arguments.mid(2);
  }
  const int code = QCoro::waitFor(run(arguments));
  std::fflush(stdout);
  return code;
}
