#pragma once
// The account endpoints: profile, sign-in, SMS code, nickname, account deletion.

#include "data/entities/login_entities.h"
#include "data/entities/response_info.h"
#include "data/repositories/answer.h"

#include <QCoro/QCoroTask>

class UserRepository {
 public:
  // The envelope as it came: the user service tests its code (401 signs out).
  static QCoro::Task<ResponseInfo> getUserInfo();
  // Also for a code other than 200: the record then holds whatever data came.
  static QCoro::Task<LoginResponse> login(LoginRequest request);
  // The same sign-in with the envelope's code kept: only a 200 signs in.
  static QCoro::Task<TypedResponseInfo<LoginResponse>> loginAnswer(LoginRequest request);
  static QCoro::Task<LoginResponse> wxLogin(WxLoginRequest request);
  static QCoro::Task<> getMobileCode(GetMobileCodeRequest request);
  static QCoro::Task<> editUserInfo(EditUserInfoRequest request);
  // The same edit with the envelope: only a 200 changed the nickname.
  static QCoro::Task<ResponseInfo> editUserInfoAnswer(EditUserInfoRequest request);
  static QCoro::Task<ResponseInfo> deleteAccount();
};
