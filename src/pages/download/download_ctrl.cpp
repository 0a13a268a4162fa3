#include "pages/download/download_ctrl.h"

#include "platform/services.h"

DownloadCtrl& DownloadCtrl::getInstance() {
  platform::Services::lazyPut<DownloadCtrl>([] { return std::make_unique<DownloadCtrl>(); });
  return platform::Services::find<DownloadCtrl>();
}

QCoro::Task<> DownloadCtrl::start() { co_return; }
