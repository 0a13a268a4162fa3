#pragma once
// The Alipay SDK as the client sees it: whether the app is installed, and paying
// an order string. The desktop has no Alipay: the app is never installed and a
// payment fails. Tests install a fake.

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace platform {

class AlipayUnavailable : public std::runtime_error {
 public:
  AlipayUnavailable() : std::runtime_error("Alipay is not available on this machine") {}
};

class AlipaySdk {
 public:
  virtual ~AlipaySdk() = default;

  virtual QCoro::Task<bool> isInstalled() = 0;
  // Pays `orderInfo` and answers the SDK's result map ("resultStatus", ...).
  // Throws when the SDK cannot pay.
  virtual QCoro::Task<QVariantMap> pay(QString orderInfo, bool production) = 0;

  static AlipaySdk& instance();
  // Installs an implementation (null restores the desktop's).
  static void install(std::unique_ptr<AlipaySdk> sdk);
};

}  // namespace platform
