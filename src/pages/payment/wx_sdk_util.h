#pragma once
// The WeChat bridge for payments: registers the application with the SDK once per
// run, listens to every answer the SDK sends back, and turns each pay request into
// a result paired with the SDK's later answer by the order's prepay id, giving up
// after 60 s. Start-up registers after consent, without waiting.

#include "common/utils/tools/completer.h"
#include "platform/wechat_sdk.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct WeChatPayResult {
  bool success = false;
  std::optional<int> errCode;  // absent on the client's own failures
  QString message;             // the SDK's text, or "wechat_not_installed", "launch_failed", "timeout", "exception:…"
  std::optional<QString> key;  // the prepay id, on results that came from the SDK

  static WeChatPayResult failure(QString message) { return {false, std::nullopt, std::move(message), std::nullopt}; }
  friend bool operator==(const WeChatPayResult&, const WeChatPayResult&) = default;
};

class WxSdkUtil : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kPayTimeoutMs = 60'000;
  // Given to the waiter that a newer request with the same prepay id pushes out.
  static inline const QString kReplaced = QStringLiteral("replaced");

  WxSdkUtil();
  ~WxSdkUtil() override;

  // The registered utility (made on first use; the registry resets with the run).
  static WxSdkUtil& getInstance();

  // Registers with the SDK once per run and answers it; later calls answer at once.
  // A failed registration throws, and the next call tries again.
  virtual QCoro::Task<platform::WeChatSdk*> initIfNeed();
  // Registers when needed, then asks the SDK; throws when either step fails.
  QCoro::Task<bool> isWeChatInstalled();
  // Pays an order of "portal/preparePay". Throws only when the installed check
  // fails; every later failure is a result.
  QCoro::Task<WeChatPayResult> pay(QMap<QString, QString> payInfo);

  // The partner id of an order: "partnerId", "partnerid" or "mch_id", else "".
  static QString partnerIdOf(const QMap<QString, QString>& payInfo);
  bool isRegistered() const { return registered_; }
  int pendingCount() const { return int(pending_.size()); }

 private:
  class Waiter;
  void onResponse(const platform::WeChatResponse& response);
  std::shared_ptr<Waiter> startWaiting(const QString& key);
  // Completes the key's waiter, when it is this one, and forgets the key.
  void finish(const QString& key, const std::shared_ptr<Waiter>& waiter, WeChatPayResult result);

  bool registered_ = false;
  QMetaObject::Connection listener_;
  QHash<QString, std::shared_ptr<Waiter>> pending_;
};
