#include "pages/local/import_ctrl.h"

#include "platform/services.h"

ImportCtrl& ImportCtrl::getInstance() { return platform::Services::findOrMake<ImportCtrl>(); }

QCoro::Task<> ImportCtrl::start() { co_return; }
