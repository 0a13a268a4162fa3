/*
 * Reports Alipay as absent and refuses every payment until another implementation is installed.
 */
#include "platform/alipay_sdk.h"

#include "platform/replaceable.h"

namespace platform {
namespace {

class DesktopAlipaySdk final : public AlipaySdk {
 public:
  QCoro::Task<bool> isInstalled() override { co_return false; }
  QCoro::Task<QVariantMap> pay(QString, bool) override {
    throw AlipayUnavailable();
    // Never reached, but it makes this a coroutine, so the exception surfaces at the caller's
    // co_await.
    co_return {};
  }
};

using InstalledAlipaySdk = Replaceable<AlipaySdk, DesktopAlipaySdk>;

}  // namespace

AlipaySdk& AlipaySdk::instance() { return InstalledAlipaySdk::instance(); }

void AlipaySdk::install(std::unique_ptr<AlipaySdk> sdk) { InstalledAlipaySdk::install(std::move(sdk)); }

}  // namespace platform
