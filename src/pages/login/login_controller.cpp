/*
 * Sends the sign-in form and turns the answer into a signed-in session: the answer is checked, the
 * token and profile are stored, the page is closed and the catch-up timers are set. After the
 * first await the steps work on copies and on the service handed along, not on the controller,
 * since it may be destroyed together with its page. The token must be stored before the timers are
 * set, because each timer remembers its session by that token.
 */
#include "pages/login/login_controller.h"

#include "common/routers/app_pages.h"
#include "common/services/history_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/aes_utils.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/repositories/user_repository.h"
#include "platform/clock.h"
#include "platform/navigator.h"

#include <QPointer>
#include <QTimer>

namespace {

// One slot for the whole program, empty until a reload is registered; a later registration
// replaces the earlier one.
LoginController::ReaderReload& readerReload() {
  static LoginController::ReaderReload reload;
  return reload;
}

// Runs `work` after `ms` for the session signed in now. The timer outlives the page but
// not the client's services, and does nothing once that session has ended: a catch-up
// that fired for a later session (or a later run) would ask with another user's token.
void after(UserService& user, qint64 ms, std::function<void()> work) {
  // The token is read here, when the timer is set, so this must run after setToken. `user` is the
  // timer's context: once it is destroyed the work no longer runs.
  QTimer::singleShot(platform::Clock::timerMs(ms), &user, [session = UserService::token(), work = std::move(work)] {
    if (!session.isEmpty() && UserService::token() == session) work();
  });
}

}  // namespace

LoginController::LoginController(UserService& userService, CatchUps catchUps, QObject* parent)
    : LoginController(userService, std::move(catchUps), Delays{}, parent) {}

LoginController::LoginController(UserService& userService, CatchUps catchUps, Delays delays, QObject* parent)
    : QObject(parent), userService_(userService), catchUps_(std::move(catchUps)), delays_(delays) {}

void LoginController::setReaderReload(ReaderReload reload) { readerReload() = std::move(reload); }

// A token or user id of "" is refused like a missing one, so after true the token may be
// dereferenced.
bool LoginController::accepted(const TypedResponseInfo<LoginResponse>& response) {
  const LoginResponse& data = response.data;
  return response.isSuccess() && !data.authenticationFailed() && data.token && !data.token->isEmpty() &&
         data.qvUser.userId && !data.qvUser.userId->isEmpty();
}

QCoro::Task<> LoginController::login(qint64 loginType, QString mobile, QString nickname, QString pwd, QString smsCode) {
  LoginRequest request{.smsCode = smsCode,
                       .mobile = AesUtils::encrypt(mobile),
                       .nickname = nickname,
                       .pwd = AesUtils::encrypt(pwd),
                       .loginType = loginType};
  // Copied before the await: the controller may be gone when the answer arrives, so no member is
  // read after it.
  const Delays delays = delays_;
  CatchUps catchUps = catchUps_;
  UserService& user = userService_;
  std::optional<TypedResponseInfo<LoginResponse>> answer;
  try {
    answer = co_await UserRepository::loginAnswer(std::move(request));
  } catch (const AnswerError&) {
    // An answer the client cannot read (no JSON, no record) signs nobody in; say so.
    Tips::tip(QStringLiteral("系统出问题"), QStringLiteral("我们会尽快修复的"));
    co_return;
  }
  co_await processLoginResult(user, std::move(*answer), std::move(catchUps), delays);
}

QCoro::Task<bool> LoginController::processLoginResult(UserService& user, TypedResponseInfo<LoginResponse> response,
                                                      CatchUps catchUps, Delays delays) {
  // Refers into the coroutine's own `response`, so it stays valid across the await below.
  const LoginResponse& data = response.data;
  if (!accepted(response)) {
    // A refusal says why; a server error or a half answer stores nothing either.
    const QString why = data.msg.value_or(response.isSuccess() ? QString() : response.message.value_or(QString()));
    // The answer's own msg comes first; response.message stands in only for a failure code, so a
    // success code without msg shows an empty text.
    Tips::tip(QStringLiteral("认证失败"), why);
    co_return false;
  }
  co_await UserService::setToken(*data.token);
  user.saveProfile(data.qvUser);
  const bool returningUser = data.isNewUser == false;
  closeSignInPage();
  catchUp(user, returningUser, catchUps, delays);
  co_return true;
}

// Closes at most one sign-in route, the first found: popped when it is on top, taken out from
// underneath when another page covers it.
void LoginController::closeSignInPage() {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return;
  for (const platform::Route* route : navigator->routes()) {
    if (route->name() != AppRoutes::signIn) continue;
    if (route == navigator->current()) {
      navigator->pop();
    } else {
      navigator->removeRoute(route);
    }
    break;
  }
  // Asked again after the removal, so this is the page now showing; the reload runs only if that
  // is the reader.
  const platform::Route* shown = navigator->current();
  if (shown && shown->name() == AppRoutes::read && readerReload()) readerReload()();
}

void LoginController::catchUp(UserService& user, bool returningUser, const CatchUps& catchUps, Delays delays) {
  after(user, delays.pullMessageMs, [pull = catchUps.pullMessages] {
    if (pull) pull();
  });
  if (!returningUser) return;
  // The history loads even when loadShelfIds is empty.
  after(user, delays.catchUpMs, [loadShelfIds = catchUps.loadShelfIds] {
    if (loadShelfIds) loadShelfIds();
    detached(HistoryService::loadHistory(), QStringLiteral("reading history"));
  });
}
