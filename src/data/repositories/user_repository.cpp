#include "data/repositories/user_repository.h"

#include "common/utils/net/http_util.h"
#include "data/repositories/answer.h"

namespace {
const QString kGetUserInfo = QStringLiteral("portal/getUserInfo");
const QString kGetMobileCode = QStringLiteral("portal/getMobileCode");
const QString kEditUserInfo = QStringLiteral("portal/editUserInfo");
const QString kDeleteAccount = QStringLiteral("portal/deleteAccount");
}  // namespace

QCoro::Task<ResponseInfo> UserRepository::getUserInfo() {
  ResponseInfo info = co_await HttpUtil::instance().post(kGetUserInfo);
  co_return info;
}

QCoro::Task<> UserRepository::getMobileCode(GetMobileCodeRequest request) {
  co_await HttpUtil::instance().post(kGetMobileCode, request.toJson());
}

QCoro::Task<> UserRepository::editUserInfo(EditUserInfoRequest request) {
  co_await HttpUtil::instance().post(kEditUserInfo, request.toJson(), std::nullopt, answer::transportAndBusinessTips());
}

QCoro::Task<ResponseInfo> UserRepository::deleteAccount() {
  ResponseInfo info = co_await HttpUtil::instance().post(kDeleteAccount);
  co_return info;
}
