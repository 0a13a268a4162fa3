/*
 * Turns failed-request events into tips and sign-outs. handle logs an event, shows whatever tip
 * tipFor picks, and then decides on the sign-out separately, so neither outcome depends on the
 * other. tipFor reads nothing but the event. Events arrive only between onInit and onClose.
 */
#include "common/services/error_service.h"

#include "common/services/user_service.h"
#include "common/utils/tools/tips.h"
#include "data/net/error_event.h"
#include "platform/logger.h"
#include "platform/services.h"

namespace {

const ErrorService::Tip& networkTrouble() {
  static const ErrorService::Tip tip{QStringLiteral("您的网络不太好"), QStringLiteral("请检查网络")};
  return tip;
}

const ErrorService::Tip& systemTrouble() {
  static const ErrorService::Tip tip{QStringLiteral("系统出问题"), QStringLiteral("我们会尽快修复的")};
  return tip;
}

const ErrorService::Tip& signInNeeded() {
  static const ErrorService::Tip tip{QStringLiteral("哎呦"), QStringLiteral("需要登陆后才能操作吆!")};
  return tip;
}

// Cancelled, timed out or without a network: the user's connection, not our service.
bool isNetworkTrouble(const ErrorEntity& kind) {
  return kind == HttpError::cancel() || kind == HttpError::connectTimeout() || kind == HttpError::sendTimeout() ||
         kind == HttpError::receiveTimeout() || kind == HttpError::networkError();
}

}  // namespace

// UserService must be registered before this object is built: it is looked up only here, and while
// user_ is null handle signs nobody out.
ErrorService::ErrorService(QObject* parent) : QObject(parent), user_(platform::Services::tryFind<UserService>()) {}

ErrorService::~ErrorService() = default;

std::optional<ErrorService::Tip> ErrorService::tipFor(const ErrorEvent& event) {
  const ErrorEntity& kind = event.errorEntity;
  const RequestExtra& extra = event.extra;
  if (kind.isCommonError()) {
    // Either the catch-all or the exact kind must be listed. A request listing only notLogin gets
    // the sign-in tip on that error and no tip on another common one.
    if (!extra.lists(CommonError::all()) && !extra.lists(kind)) return std::nullopt;
    return kind == CommonError::notLogin() ? signInNeeded() : systemTrouble();
  }
  if (kind.isHttpError()) {
    // Network kinds are settled here and never fall through. A request listing only unknown() gets
    // no tip on a receive timeout, yet gets the system tip on a failure outside the network kinds.
    if (isNetworkTrouble(kind)) {
      if (extra.lists(HttpError::all()) || extra.lists(kind)) return networkTrouble();
      return std::nullopt;
    }
    // A status kind listed by itself asks for nothing: only the catch-all kinds do.
    if (extra.lists(HttpError::all()) || extra.lists(HttpError::unknown())) return systemTrouble();
  }
  return std::nullopt;
}

void ErrorService::onInit() {
  subscription_ = BUS().on<ErrorEvent>(this, [this](const ErrorEvent& event) { handle(event); });
}

void ErrorService::onClose() { subscription_.cancel(); }

void ErrorService::handle(const ErrorEvent& event) {
  // Logged first, so failures that earn no tip still leave a trace.
  logger().info(event.toString());
  if (const std::optional<Tip> tip = tipFor(event)) Tips::throttleTip(tip->title, tip->message);
  // A business 401 ends the session of a signed-in user, whatever the request listed.
  if (event.errorEntity == CommonError::notLogin() && user_ && user_->isLogin()) user_->onLogout();  // not awaited
}
