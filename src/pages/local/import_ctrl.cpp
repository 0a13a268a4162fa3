#include "pages/local/import_ctrl.h"

#include "platform/services.h"

ImportCtrl& ImportCtrl::getInstance() {
  platform::Services::lazyPut<ImportCtrl>([] { return std::make_unique<ImportCtrl>(); });
  return platform::Services::find<ImportCtrl>();
}

QCoro::Task<> ImportCtrl::start() { co_return; }
