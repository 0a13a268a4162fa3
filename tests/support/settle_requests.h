#pragma once
// Requests that nobody awaits (shelf changes, history reports, the profile refresh)
// finish before a test ends: a coroutine still waiting for its answer would outlive it.

#include "common/utils/net/http_util.h"
#include "common/widgets/network_image_loader.h"
#include "support/async.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace testing_support {

inline void settleRequests() {
  QNetworkAccessManager* manager = HttpUtil::instance().client().manager();
  spinUntil([manager] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Covers and banners that cards asked for are fetched and decoded too.
    return manager->findChildren<QNetworkReply*>().isEmpty() && NetworkImageLoader::instance().isIdle();
  });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace testing_support
