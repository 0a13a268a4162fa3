#include "common/services/user_service.h"

#include "common/services/storage_service.h"

namespace {

QString& currentToken() {
  static QString token;
  return token;
}

}  // namespace

const QString& UserService::token() { return currentToken(); }

QCoro::Task<> UserService::setToken(QString token) {
  co_await StorageService::to().setToken(token);
  currentToken() = std::move(token);
}
