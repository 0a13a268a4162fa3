#include "pages/payment/wx_sdk_util.h"

#include "platform/services.h"

WxSdkUtil& WxSdkUtil::getInstance() { return platform::Services::findOrMake<WxSdkUtil>(); }

QCoro::Task<> WxSdkUtil::initIfNeed() { co_return; }
