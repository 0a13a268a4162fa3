#pragma once
// Requests that nobody awaits (shelf changes, history reports, the profile refresh)
// finish before a test ends: a coroutine still waiting for its answer would outlive it.

#include "common/widgets/network_image_loader.h"
#include "data/net/http_util.h"
#include "data/service/database/database_types.h"
#include "data/service/database/local_database.h"
#include "support/async.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace testing_support {

// Returns once every job queued on the database before it has answered, at
// once when no database is open.
inline void databaseRoundTrip() {
  try {
    await(LocalDatabase::run([](SqliteConnection&) { return DbAnswer{}; }));
  } catch (const DatabaseError&) {
  }
}

inline void settleRequests() {
  QNetworkAccessManager* manager = HttpUtil::instance().client().manager();
  const auto networkIdle = [manager] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Covers and banners that cards asked for are fetched and decoded too.
    return manager->findChildren<QNetworkReply*>().isEmpty() && NetworkImageLoader::instance().isIdle();
  };
  // A load that is reading the database when the network goes quiet sends its
  // request after: settled only when a database round trip leaves the network idle.
  for (int round = 0; round < 10; ++round) {
    if (!spinUntil(networkIdle)) return;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Without a database the events just processed may still have sent something.
    databaseRoundTrip();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (networkIdle()) return;
  }
}

}  // namespace testing_support
