#include "pages/download/download_ctrl.h"

#include "platform/services.h"

DownloadCtrl& DownloadCtrl::getInstance() { return platform::Services::findOrMake<DownloadCtrl>(); }

QCoro::Task<> DownloadCtrl::start() { co_return; }
