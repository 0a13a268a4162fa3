/*
 * Reads a book and chapter from the environment and polls until the services, the audio handler
 * and a current route exist. It then refreshes the book and jumps to it in listening mode, or
 * gives up when the refresh yields no book.
 */
#include "pages/player/listen_hook.h"

#include "common/services/details_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

QCoro::Task<> listen(QString bookId, int chapterIndex) {
  std::optional<BookDetailResponse> book = co_await DetailsService::to().refreshBook(bookId);
  if (!book) co_return;
  DetailsService::to().jumpToReading(*book, ReadingJump{.chapterIndex = chapterIndex, .isListen = true});
}

}  // namespace

void installListenHook() {
  const QString wanted = qEnvironmentVariable("ORVELLE_LISTEN");
  if (wanted.isEmpty()) return;
  const QString bookId = wanted.section(QLatin1Char(':'), 0, 0);
  // "b7:3" gives book "b7" and index 3; a missing or non-numeric index becomes 0.
  const int chapterIndex = wanted.section(QLatin1Char(':'), 1, 1).toInt();
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, bookId, chapterIndex] {
    // Waits for the shell and the audio service that start-up brings up after consent.
    if (!platform::Services::isRegistered<DetailsService>() || !PlayerManager::getInstance().audioHandler()) return;
    platform::Navigator* navigator = platform::Navigator::root();
    if (!navigator || !navigator->current()) return;
    poll->deleteLater();
    // deleteLater() takes effect in the event loop, so stopping here keeps another timeout from
    // starting the listening twice.
    poll->stop();
    detached(listen(bookId, chapterIndex), QStringLiteral("listen hook"));
  });
  poll->start(500);
}
