#pragma once
// Signing in (phone number with password or SMS code, registration, WeChat),
// the SMS code request and the profile edit.
//
// The phone numbers and the password go in already AES-encrypted: the records
// stay plain, the repository that sends them encrypts.

#include "data/entities/qv_user.h"
#include "data/entities/wire/record.h"

struct LoginRequest {
  std::optional<QString> smsCode;
  std::optional<QString> mobile;  // encrypted
  std::optional<QString> nickname;
  std::optional<QString> pwd;       // encrypted, never in clear
  std::optional<qint64> loginType;  // 0 password, 1 SMS code, 2 registration

  wire::Json toJson() const;  // "smsCode", "mobile", "nickname", "pwd", "loginType"
};

struct WxLoginRequest {
  std::optional<QString> code;  // the authorisation code of the WeChat SDK

  wire::Json toJson() const;  // "code"
};

struct LoginResponse {
  std::optional<QString> result;  // "1": see authenticationFailed()
  std::optional<QString> msg;
  std::optional<QString> token;
  QvUser qvUser;
  std::optional<bool> isNewUser;

  static wire::Decoded<LoginResponse> fromJson(const wire::Json& json);  // null gives an empty record

  // The server refused the credentials; any other result signs in.
  bool authenticationFailed() const;

  friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

struct GetMobileCodeRequest {
  std::optional<QString> mobile;  // encrypted

  wire::Json toJson() const;  // "mobile"
};

struct EditUserInfoRequest {
  std::optional<QString> userId;
  std::optional<QString> nickname;

  wire::Json toJson() const;  // "userId", "nickname"
};
