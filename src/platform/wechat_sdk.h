#pragma once
// The WeChat open platform SDK as the client sees it: registration, whether the
// app is installed, the answers the SDK sends back, and the pay request. The
// desktop has no WeChat SDK: its registration succeeds and does nothing, the app
// is never installed and no payment starts. Tests install a fake that drives the
// whole path.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace platform {

// What the pay request hands to WeChat.
struct WeChatPayRequest {
  QString appId;
  QString partnerId;
  QString prepayId;
  QString packageValue;
  QString nonceStr;
  qint64 timeStamp = 0;
  QString sign;
  QString extData;  // comes back with the answer
};

// One answer of the SDK; only payment answers carry a meaning for the client.
struct WeChatResponse {
  enum class Kind { payment, other };
  Kind kind = Kind::other;
  int errCode = 0;  // 0 success
  QString errStr;
  std::optional<QString> extData;  // the pay request's extension data
};

class WeChatSdk : public QObject {
  Q_OBJECT
 public:
  ~WeChatSdk() override = default;

  // Throws when the SDK refuses the registration.
  virtual QCoro::Task<> registerApp(QString appId, QString universalLink) = 0;
  virtual QCoro::Task<bool> isWeChatInstalled() = 0;
  // Whether WeChat could be started; its outcome comes later as a response.
  virtual QCoro::Task<bool> pay(WeChatPayRequest request) = 0;

  // The implementation in use: the desktop's unless one was installed.
  static WeChatSdk& instance();
  // Installs an implementation (null restores the desktop's).
  static void install(std::unique_ptr<WeChatSdk> sdk);

 signals:
  // Every answer the SDK sends back, on the interface thread.
  void response(const platform::WeChatResponse& response);
};

}  // namespace platform
