#pragma once
// The sign-in route's controller: sends the form and handles the answer. After an
// accepted sign-in the rest of the client catches up on timers that outlive the
// page, not the session: the unread badge after 1 s, and for a returning user the
// shelf ids and the reading history after 5 s.

#include "data/entities/login_entities.h"
#include "data/repositories/answer.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class UserService;

class LoginController : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kPullMessageDelayMs = 1000;
  static constexpr qint64 kCatchUpDelayMs = 5000;
  // When the catch-ups run after a sign-in; tests shorten them instead of the
  // whole clock, whose scale would shorten the sign-in request's time-outs too.
  struct Delays {
    qint64 pullMessageMs = kPullMessageDelayMs;
    qint64 catchUpMs = kCatchUpDelayMs;
  };
  // What a sign-in catches up on, as the builder reaches it: the unread badge, and for a
  // returning user the shelf ids. Either may be empty.
  struct CatchUps {
    std::function<void()> pullMessages;
    std::function<void()> loadShelfIds;
  };
  // Makes the comic reader load its book again; registered by the reader.
  using ReaderReload = std::function<void()>;

  LoginController(UserService& userService, CatchUps catchUps, QObject* parent = nullptr);
  LoginController(UserService& userService, CatchUps catchUps, Delays delays, QObject* parent = nullptr);

  // Encrypts the phone number and the password, posts them and handles the answer.
  // Throws what the request throws (the common error path has shown its tip); an
  // answer that cannot be read shows "系统出问题" and signs nobody in.
  QCoro::Task<> login(qint64 loginType, QString mobile, QString nickname, QString pwd, QString smsCode);
  // True when the answer signed the user in and the page was closed. Touches no
  // controller: the page, and this controller with it, may have gone meanwhile.
  static QCoro::Task<bool> processLoginResult(UserService& user, TypedResponseInfo<LoginResponse> response,
                                              CatchUps catchUps, Delays delays);
  // Accepted only with code 200, a result other than "1", a token and a profile with a user id.
  static bool accepted(const TypedResponseInfo<LoginResponse>& response);

  static void setReaderReload(ReaderReload reload);

 private:
  static void closeSignInPage();
  static void catchUp(UserService& user, bool returningUser, const CatchUps& catchUps, Delays delays);

  UserService& userService_;
  CatchUps catchUps_;
  Delays delays_;
};
