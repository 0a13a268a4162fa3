/*
 * Posts the account requests through HttpUtil and returns as much of the answer as each caller
 * needs: a bare record, a record with its code, the whole envelope or nothing. The sign-ins share
 * signIn, which adds the device options and decodes the record. Nothing is caught here, so an
 * exception from the client reaches whoever awaits.
 */
#include "data/repositories/user_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/repositories/device_header.h"

namespace {
const QString kGetUserInfo = QStringLiteral("portal/getUserInfo");
const QString kMobileLogin = QStringLiteral("portal/mobileLogin");
const QString kWxLogin = QStringLiteral("portal/wxLogin");
const QString kGetMobileCode = QStringLiteral("portal/getMobileCode");
const QString kEditUserInfo = QStringLiteral("portal/editUserInfo");
const QString kDeleteAccount = QStringLiteral("portal/deleteAccount");

// Both sign-ins describe the device, so that the service ties the session to it.
QCoro::Task<TypedResponseInfo<LoginResponse>> signIn(QString path, wire::Json request) {
  // Held in a variable because it is used twice: to decode the record and to wrap it with the
  // envelope.
  const ResponseInfo info =
      co_await HttpUtil::instance().post(path, std::move(request), deviceHeader::options(), answer::transportTips());
  co_return answer::typed(info, answer::record<LoginResponse>(info, path));
}

}  // namespace

QCoro::Task<ResponseInfo> UserRepository::getUserInfo() {
  ResponseInfo info = co_await HttpUtil::instance().post(kGetUserInfo);
  co_return info;
}

QCoro::Task<LoginResponse> UserRepository::login(LoginRequest request) {
  TypedResponseInfo<LoginResponse> answer = co_await signIn(kMobileLogin, request.toJson());
  // The code is dropped here; loginAnswer runs the same request and keeps it.
  co_return std::move(answer.data);
}

QCoro::Task<TypedResponseInfo<LoginResponse>> UserRepository::loginAnswer(LoginRequest request) {
  TypedResponseInfo<LoginResponse> answer = co_await signIn(kMobileLogin, request.toJson());
  co_return answer;
}

QCoro::Task<LoginResponse> UserRepository::wxLogin(WxLoginRequest request) {
  TypedResponseInfo<LoginResponse> answer = co_await signIn(kWxLogin, request.toJson());
  co_return std::move(answer.data);
}

QCoro::Task<> UserRepository::getMobileCode(GetMobileCodeRequest request) {
  // Finishing normally says only that post did not throw: the answer's code is not looked at.
  co_await HttpUtil::instance().post(kGetMobileCode, request.toJson());
}

QCoro::Task<> UserRepository::editUserInfo(EditUserInfoRequest request) {
  // The envelope is discarded, so a refusal told by its code passes unnoticed; an exception still
  // goes through.
  co_await editUserInfoAnswer(std::move(request));
}

QCoro::Task<ResponseInfo> UserRepository::editUserInfoAnswer(EditUserInfoRequest request) {
  ResponseInfo info = co_await HttpUtil::instance().post(kEditUserInfo, request.toJson(), std::nullopt,
                                                         answer::transportAndBusinessTips());
  co_return info;
}

QCoro::Task<ResponseInfo> UserRepository::deleteAccount() {
  ResponseInfo info = co_await HttpUtil::instance().post(kDeleteAccount);
  co_return info;
}
