#pragma once
// The sign-in state of the one user. For now only the token that the HTTP client
// sends; the profile, restoring at start-up and sign-out join it later.

#include <QString>

#include <QCoro/QCoroTask>

class UserService {
 public:
  // The sign-in token in memory; "" when signed out.
  static const QString& token();
  static bool hasToken() { return !token().isEmpty(); }

  // Stores the token in protected form under "user_token", then keeps it in memory.
  static QCoro::Task<> setToken(QString token);
};
