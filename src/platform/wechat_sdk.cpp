#include "platform/wechat_sdk.h"

#include "platform/replaceable.h"

namespace platform {
namespace {

// No WeChat on the desktop: registering is accepted and changes nothing.
class DesktopWeChatSdk final : public WeChatSdk {
 public:
  QCoro::Task<> registerApp(QString, QString) override { co_return; }
  QCoro::Task<bool> isWeChatInstalled() override { co_return false; }
  QCoro::Task<bool> pay(WeChatPayRequest) override { co_return false; }
};

using InstalledWeChatSdk = Replaceable<WeChatSdk, DesktopWeChatSdk>;

}  // namespace

WeChatSdk& WeChatSdk::instance() { return InstalledWeChatSdk::instance(); }

void WeChatSdk::install(std::unique_ptr<WeChatSdk> sdk) { InstalledWeChatSdk::install(std::move(sdk)); }

}  // namespace platform
