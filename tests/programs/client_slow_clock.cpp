// The client as it runs, its clock a thousand times slower, for the cases that
// end it by a signal. Once its window shows and its first requests have been
// answered (a request still awaited at exit would leave its coroutine behind),
// it changes a preference, as reading a chapter does, and prints "changed": the
// change then waits in memory for its write far longer than a case lasts, so
// only the way the client ends brings it to the file.

#include "common/services/storage_service.h"
#include "pages/global/client_main.h"
#include "platform/clock.h"
#include "support/settle_requests.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
  platform::Clock::setScale(0.001);
  return ClientMain::run(argc, argv, [](MyApp*) {
    QTimer::singleShot(0, [] {
      testing_support::settleRequests();
      StorageService::to().setStringPrefix(QStringLiteral("book-of-the-last-second"), QStringLiteral("chapter-7"));
      std::printf("changed\n");
      std::fflush(stdout);
    });
  });
}
