#pragma once
// Stand-ins for the WeChat and Alipay SDKs that tests drive by hand: what was
// asked of them, what they answer, and the WeChat answers sent back later.

#include "platform/alipay_sdk.h"
#include "platform/wechat_sdk.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

#include "support/scoped_fake.h"

namespace testing_support {

class FakeWeChatSdk final : public platform::WeChatSdk {
 public:
  QCoro::Task<> registerApp(QString appId, QString universalLink) override {
    registrations << (appId + QLatin1Char(' ') + universalLink);
    if (failRegistrations > 0) {
      --failRegistrations;
      throw std::runtime_error("registration refused");
    }
    co_return;
  }
  QCoro::Task<bool> isWeChatInstalled() override { co_return installed; }
  QCoro::Task<bool> pay(platform::WeChatPayRequest request) override {
    requests << request;
    if (throwOnPay) throw std::runtime_error("bridge broke");
    co_return launches;
  }

  // An answer of the SDK for a pay request's extension data.
  void answer(const QString& extData, int errCode = 0, const QString& errStr = {}) {
    emit response(platform::WeChatResponse{platform::WeChatResponse::Kind::payment, errCode, errStr, extData});
  }

  QStringList registrations;
  QList<platform::WeChatPayRequest> requests;
  int failRegistrations = 0;
  bool installed = true;
  bool launches = true;
  bool throwOnPay = false;
};

class FakeAlipaySdk final : public platform::AlipaySdk {
 public:
  QCoro::Task<bool> isInstalled() override {
    if (throwOnInstalled) throw std::runtime_error("bridge broke");
    co_return installed;
  }
  QCoro::Task<QVariantMap> pay(QString orderInfo, bool production) override {
    orders << orderInfo;
    productions << production;
    co_return answer;
  }

  bool installed = true;
  bool throwOnInstalled = false;
  QVariantMap answer{{QStringLiteral("resultStatus"), QStringLiteral("9000")}};
  QStringList orders;
  QList<bool> productions;
};

using ScopedFakeWeChatSdk = ScopedFake<platform::WeChatSdk, FakeWeChatSdk>;
using ScopedFakeAlipaySdk = ScopedFake<platform::AlipaySdk, FakeAlipaySdk>;

}  // namespace testing_support
