/*
 * Sends payments to the WeChat SDK and pairs them with answers that arrive separately. pay first
 * makes sure of the registration and the installed app, then files a Waiter in pending_ under the
 * prepay id, launches the request and awaits the waiter's result. That result can come from
 * onResponse, the waiter's timer, a newer request with the same id, a failed launch or the
 * destructor.
 */
#include "pages/payment/wx_sdk_util.h"

#include "build_settings.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <exception>

// One pay request: its result and its own 60 s timer.
class WxSdkUtil::Waiter {
 public:
  std::shared_ptr<Completer<WeChatPayResult>> result = std::make_shared<Completer<WeChatPayResult>>();
  std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
};

WxSdkUtil::WxSdkUtil() = default;

WxSdkUtil::~WxSdkUtil() {
  QObject::disconnect(listener_);
  // Nobody will answer them any more.
  for (const auto& waiter : std::as_const(pending_))
    waiter->result->complete(WeChatPayResult::failure(QStringLiteral("timeout")));
}

WxSdkUtil& WxSdkUtil::getInstance() { return platform::Services::findOrMake<WxSdkUtil>(); }

QCoro::Task<platform::WeChatSdk*> WxSdkUtil::initIfNeed() {
  platform::WeChatSdk* sdk = &platform::WeChatSdk::instance();
  if (registered_) co_return sdk;
  QPointer<WxSdkUtil> self(this);
  try {
    co_await sdk->registerApp(
        QString::fromUtf8(build_settings::kWechatAppId.data(), qsizetype(build_settings::kWechatAppId.size())),
        QString::fromUtf8(build_settings::kWechatUniversalLink.data(),
                          qsizetype(build_settings::kWechatUniversalLink.size())));
  } catch (const std::exception& error) {
    logger().error(QStringLiteral("微信注册失败: ") + QString::fromUtf8(error.what()));
    throw;
  }
  // The utility may have been destroyed while the SDK was registering; the SDK pointer can still
  // be answered, but no member may be touched.
  if (!self) co_return sdk;
  // Two calls can both pass the first check while a registration is under way. This second check
  // keeps the signal from being connected twice.
  if (!registered_) {
    registered_ = true;
    listener_ = connect(sdk, &platform::WeChatSdk::response, this, &WxSdkUtil::onResponse);
  }
  co_return sdk;
}

// Uses no member after the first await, so it needs no QPointer of its own.
QCoro::Task<bool> WxSdkUtil::isWeChatInstalled() {
  platform::WeChatSdk* sdk = co_await initIfNeed();
  const bool installed = co_await sdk->isWeChatInstalled();
  co_return installed;
}

// The first key present wins, even with an empty value: "partnerid" = "" beside "mch_id" = "7"
// gives "".
QString WxSdkUtil::partnerIdOf(const QMap<QString, QString>& payInfo) {
  for (const char* key : {"partnerId", "partnerid", "mch_id"}) {
    const auto it = payInfo.constFind(QString::fromLatin1(key));
    if (it != payInfo.constEnd()) return *it;
  }
  return {};
}

void WxSdkUtil::onResponse(const platform::WeChatResponse& response) {
  if (response.kind != platform::WeChatResponse::Kind::payment || !response.extData) return;
  const auto it = pending_.constFind(*response.extData);
  // No waiter is left under this id, for instance because its time ran out before the answer came.
  if (it == pending_.constEnd()) return;
  finish(*response.extData, *it,
         WeChatPayResult{response.errCode == 0, response.errCode, response.errStr, *response.extData});
}

std::shared_ptr<WxSdkUtil::Waiter> WxSdkUtil::startWaiting(const QString& key) {
  // One waiter per key: the older pay call is released with "replaced" rather than left waiting
  // for an answer that now goes to the newer one.
  if (const auto older = pending_.take(key)) older->result->complete(WeChatPayResult::failure(kReplaced));
  auto waiter = std::make_shared<Waiter>();
  pending_.insert(key, waiter);
  waiter->timer->setSingleShot(true);
  // The waiter owns the timer, so a callback holding the waiter strongly would keep both alive in
  // a circle.
  std::weak_ptr<Waiter> weak = waiter;
  connect(waiter->timer.get(), &QTimer::timeout, this, [this, key, weak] {
    const std::shared_ptr<Waiter> mine = weak.lock();
    // After a replacement the key belongs to a newer waiter, which an older timer that still fires
    // must not end.
    if (!mine || pending_.value(key) != mine) return;
    logger().info(QStringLiteral("⏰ 微信操作超时：key = ") + key);
    finish(key, mine, WeChatPayResult::failure(QStringLiteral("timeout")));
  });
  waiter->timer->start(platform::Clock::timerMs(kPayTimeoutMs));
  return waiter;
}

void WxSdkUtil::finish(const QString& key, const std::shared_ptr<Waiter>& waiter, WeChatPayResult result) {
  if (pending_.value(key) == waiter) pending_.remove(key);
  waiter->timer->stop();
  waiter->result->complete(std::move(result));
}

QCoro::Task<WeChatPayResult> WxSdkUtil::pay(QMap<QString, QString> payInfo) {
  QPointer<WxSdkUtil> self(this);
  const bool installed = co_await isWeChatInstalled();
  if (!installed) co_return WeChatPayResult::failure(QStringLiteral("wechat_not_installed"));
  if (!self) co_return WeChatPayResult::failure(QStringLiteral("launch_failed"));

  const QString prepayId = payInfo.value(QStringLiteral("prepayid"));
  const QString partnerId = partnerIdOf(payInfo);
  // Filed before the request is launched, so that an answer arriving before the launch call
  // returns finds its waiter.
  std::shared_ptr<Waiter> waiter = startWaiting(prepayId);
  // Ends the waiter as well as building the return value, so a failure after this point leaves no
  // entry or running timer behind.
  const auto fail = [&](const QString& why) {
    const QString message = QStringLiteral("exception:") + why;
    logger().error(QStringLiteral("❌ 支付异常: ") + why);
    if (self) finish(prepayId, waiter, WeChatPayResult::failure(message));
    return WeChatPayResult::failure(message);
  };

  bool ok = false;
  const qint64 timeStamp = payInfo.value(QStringLiteral("timestamp")).toLongLong(&ok);
  // A missing timestamp reads as an empty string and is refused here, as is "12.5".
  if (!ok) co_return fail(QStringLiteral("timestamp is not a whole number"));
  // The prepay id goes in twice; onResponse looks for it in the answer's extData to find the
  // waiter.
  platform::WeChatPayRequest request{payInfo.value(QStringLiteral("appid")),
                                     partnerId,
                                     prepayId,
                                     payInfo.value(QStringLiteral("package")),
                                     payInfo.value(QStringLiteral("noncestr")),
                                     timeStamp,
                                     payInfo.value(QStringLiteral("sign")),
                                     prepayId};
  bool started = false;
  try {
    started = co_await platform::WeChatSdk::instance().pay(std::move(request));
  } catch (const std::exception& error) {
    co_return fail(QString::fromUtf8(error.what()));
  }
  // Nothing was launched, so the waiter is ended now instead of running into its timeout.
  if (!started) {
    const WeChatPayResult failed = WeChatPayResult::failure(QStringLiteral("launch_failed"));
    if (self) finish(prepayId, waiter, failed);
    co_return failed;
  }
  const std::optional<WeChatPayResult> result = co_await Completer<WeChatPayResult>::wait(waiter->result);
  // A wait that ends without a value counts as a timeout.
  co_return result.value_or(WeChatPayResult::failure(QStringLiteral("timeout")));
}
