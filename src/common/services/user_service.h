#pragma once
// The sign-in state of the one user: the token the HTTP client sends, the
// profile, and whether someone is signed in. Pages watch the two signals.
//
// The token lives outside the registered service so that the HTTP client can
// read it from the first request on; everything else belongs to the instance
// that start-up registers and `to()` finds.

#include "data/entities/qv_user.h"
#include "data/entities/response_info.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class UserService : public QObject {
  Q_OBJECT

 public:
  // Debounce tag and delay of the profile refresh scheduled at start.
  static inline const QString kRefreshProfileTag = QStringLiteral("refreshProfile");
  static constexpr qint64 kRefreshProfileDelayMs = 3000;

  explicit UserService(QObject* parent = nullptr);
  ~UserService() override;

  // The registered service.
  static UserService& to();

  // The sign-in token in memory; "" when signed out.
  static const QString& token();
  static bool hasToken() { return !token().isEmpty(); }
  // Stores the token in protected form under "user_token", then keeps it in memory.
  static QCoro::Task<> setToken(QString token);

  // Restores token and profile from the preferences and schedules the profile refresh.
  void onInit();

  // An empty profile (every field absent) while signed out.
  const QvUser& profile() const { return profile_; }
  // True once a profile has been restored or saved; false at start and after sign-out.
  bool isLogin() const { return isLogin_; }
  std::optional<QString> userId() const { return profile_.userId; }
  // A member ("2") sees member prices.
  bool ifVip() const;

  // Signed in: false. Otherwise opens "/sign_in" and answers true; the caller stops.
  bool ifNeedLoginJump() const;
  // Restriction 1 needs a signed-in user (and opens "/sign_in" without one); others pass.
  bool verifyPermissions(std::optional<qint64> restriction) const;

  // Makes `user` the profile, signs in, and stores it (never with a password; not awaited).
  void saveProfile(const QvUser& user);
  // Only while a token is held: 401 signs out, 200 saves the new profile, anything else
  // (and a failed request) changes nothing.
  QCoro::Task<> refreshProfile();
  // Removes the stored token and profile, then forgets them and the loaded shelf ids.
  QCoro::Task<> onLogout();
  // Signs out and asks the service to delete the account. The request still carries the
  // token: sign-out forgets it only after both stored keys are gone. Throws as the request does.
  QCoro::Task<ResponseInfo> deleteAccount();

 signals:
  void profileChanged(const QvUser& profile);
  void loginChanged(bool isLogin);

 private:
  void setProfile(QvUser user, bool isLogin);
  // Requests name the signed-in user in their device header: it follows every
  // sign-in, sign-out and restore, so a signed-out header keeps no token.
  void syncDeviceHeader() const;

  QvUser profile_;
  bool isLogin_ = false;
};
