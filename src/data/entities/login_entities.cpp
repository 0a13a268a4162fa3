/*
 * Writes the sign-in, SMS code and profile requests and decodes the sign-in answer. The requests
 * write their fields as they stand, so the phone number and password must be encrypted before they
 * are put in.
 */
#include "data/entities/login_entities.h"

#include "data/entities/page_config.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

// One record serves all the login types; loginType tells them apart, and the fields a type does
// not use stay unset.
wire::Json LoginRequest::toJson() const {
  return wire::Writer()
      .text("smsCode", smsCode)
      .text("mobile", mobile)
      .text("nickname", nickname)
      .text("pwd", pwd)
      .integer("loginType", loginType)
      .take();
}

wire::Json WxLoginRequest::toJson() const { return wire::Writer().text("code", code).take(); }

// An unset result also gives false. A null answer decodes to an empty record and so does not count
// as refused, which means that false alone does not prove a token came.
bool LoginResponse::authenticationFailed() const { return result == QLatin1String("1"); }

wire::Decoded<LoginResponse> LoginResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  LoginResponse login;
  reader.text("result", login.result);
  reader.text("msg", login.msg);
  reader.text("token", login.token);
  reader.object("qvUser", login.qvUser);
  // Stays unset when the server does not say, which is distinct from false.
  reader.boolean("isNewUser", login.isNewUser);
  reader.skipList<Menu>("menus");
  return reader.finish(std::move(login));
}

wire::Json GetMobileCodeRequest::toJson() const { return wire::Writer().text("mobile", mobile).take(); }

wire::Json EditUserInfoRequest::toJson() const {
  return wire::Writer().text("userId", userId).text("nickname", nickname).take();
}
