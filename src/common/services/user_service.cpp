#include "common/services/user_service.h"

#include "common/routers/app_pages.h"
#include "common/services/collection_service.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/easy_debounce.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/net/http_failure.h"
#include "data/repositories/user_repository.h"
#include "platform/logger.h"
#include "platform/navigator.h"
#include "platform/services.h"

namespace {

QString& currentToken() {
  static QString token;
  return token;
}

constexpr qint64 kSignInRestriction = 1;

}  // namespace

UserService::UserService(QObject* parent) : QObject(parent) {}

// A refresh still due belongs to this service: it must not start a request once
// the service is gone.
UserService::~UserService() {
  platform::Services::withdraw<SignedInUser>(*this);
  EasyDebounce::cancel(kRefreshProfileTag);
}

UserService& UserService::to() { return platform::Services::find<UserService>(); }

const QString& UserService::token() { return currentToken(); }

QCoro::Task<> UserService::setToken(QString token) {
  co_await StorageService::to().setToken(token);
  currentToken() = std::move(token);
  if (auto* user = platform::Services::tryFind<UserService>()) user->syncDeviceHeader(user->isLogin());
}

void UserService::onInit() {
  platform::Services::expose<SignedInUser>(*this);
  StorageService& storage = StorageService::to();
  currentToken() = storage.getToken();
  const QString stored = storage.getString(QLatin1String(StorageKeys::kUserProfile));
  if (!stored.isEmpty()) {
    // A damaged profile must not stop the start: the user is then signed out.
    auto json = wire::parse(stored.toStdString());
    auto user = json ? QvUser::fromJson(*json) : wire::Decoded<QvUser>(json.error());
    if (user) {
      setProfile(std::move(user.value()), true);
    } else {
      logger().error(QStringLiteral("the stored profile cannot be read, signed out: %1").arg(user.error().text()));
    }
  }
  requestProfileRefresh(kRefreshProfileDelayMs);
}

bool UserService::ifVip() const { return profile_.memberGrade() == MemberGrade::member; }

bool UserService::ifNeedLoginJump() const {
  if (isLogin()) return false;
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushNamed(AppRoutes::signIn);
  return true;
}

bool UserService::verifyPermissions(std::optional<qint64> restriction) const {
  if (restriction != kSignInRestriction) return true;
  return !ifNeedLoginJump();
}

void UserService::saveProfile(const QvUser& user) {
  setProfile(user, true);
  // The profile record has no password field, so none can reach the file.
  StorageService::to().setString(QLatin1String(StorageKeys::kUserProfile),
                                 QString::fromStdString(wire::dump(user.toJson())));
}

QCoro::Task<> UserService::refreshProfile() {
  if (!hasToken()) co_return;
  QPointer<UserService> self(this);
  const QString asked = token();
  ResponseInfo answer;
  try {
    answer = co_await UserRepository::getUserInfo();
  } catch (const HttpFailure&) {
    co_return;  // nothing changes; the request lists no error kinds, so no tip either
  }
  // An answer for a session that has ended meanwhile must not sign anyone in again.
  if (!self || token() != asked) co_return;
  if (answer.code == 401) {
    co_await onLogout();
  } else if (answer.code == 200) {
    auto user = QvUser::fromJson(answer.data);
    if (user) {
      saveProfile(user.value());
    } else {
      logger().error(QStringLiteral("the refreshed profile cannot be read: %1").arg(user.error().text()));
    }
  }
}

void UserService::requestProfileRefresh(qint64 delayMs) {
  EasyDebounce::debounce(kRefreshProfileTag, delayMs, [self = QPointer<UserService>(this)] {
    if (self) detached(self->refreshProfile(), QStringLiteral("profile refresh"));
  });
}

QCoro::Task<> UserService::onLogout() {
  QPointer<UserService> self(this);
  StorageService& storage = StorageService::to();
  co_await storage.remove(QLatin1String(StorageKeys::kUserToken));
  co_await storage.remove(QLatin1String(StorageKeys::kUserProfile));
  currentToken().clear();
  if (!self) co_return;
  setProfile(QvUser{}, false);
  if (auto* collection = platform::Services::tryFind<CollectionService>()) collection->markNotLoaded();
}

QCoro::Task<ResponseInfo> UserService::deleteAccount() {
  // The request takes the token when it starts, so it is started before the sign-out,
  // which may forget the token at once (the stored removals are written straight away).
  QCoro::Task<ResponseInfo> request = UserRepository::deleteAccount();
  detached(onLogout(), QStringLiteral("sign-out"));
  ResponseInfo answer = co_await std::move(request);
  co_return answer;
}

void UserService::setProfile(QvUser user, bool isLogin) {
  profile_ = std::move(user);
  // The header, the profile and the flag are all current before any follower of either hears
  // of the change, so that a profile follower reads the same sign-in state as a flag follower.
  syncDeviceHeader(isLogin);
  rxIsLogin_.set(isLogin);
  emit profileChanged(profile_);
}

void UserService::syncDeviceHeader(bool signedIn) const {
  auto* config = platform::Services::tryFind<ConfigService>();
  if (!config) return;
  HeadDeviceInfo& device = config->device();
  // A stored profile without a token still names its (empty) token text.
  device.cookie = signedIn ? std::optional<QString>(currentToken()) : std::nullopt;
  device.userId = signedIn ? profile_.userId : std::nullopt;
}
