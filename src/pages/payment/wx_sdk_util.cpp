#include "pages/payment/wx_sdk_util.h"

#include "platform/services.h"

WxSdkUtil& WxSdkUtil::getInstance() {
  platform::Services::lazyPut<WxSdkUtil>([] { return std::make_unique<WxSdkUtil>(); });
  return platform::Services::find<WxSdkUtil>();
}

QCoro::Task<> WxSdkUtil::initIfNeed() { co_return; }
