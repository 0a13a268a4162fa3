#pragma once
// The sign-in state of the one user: the token the HTTP client sends, the
// profile, and whether someone is signed in. Pages follow the profile signal
// and the signed-in flag.
//
// The token lives outside the registered service so that the HTTP client can
// read it from the first request on; everything else belongs to the instance
// that start-up registers and `to()` finds.

#include "data/entities/qv_user.h"
#include "data/entities/response_info.h"
#include "data/repositories/signed_in_user.h"
#include "platform/observable.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class UserService : public QObject, public SignedInUser {
  Q_OBJECT

 public:
  // Debounce tag and delays of the profile refresh: at start, and when the mine tab asks.
  static inline const QString kRefreshProfileTag = QStringLiteral("refreshProfile");
  static constexpr qint64 kRefreshProfileDelayMs = 3000;
  static constexpr qint64 kMineRefreshProfileDelayMs = 1000;

  explicit UserService(QObject* parent = nullptr);
  ~UserService() override;

  // The registered service.
  static UserService& to();

  // The sign-in token in memory; "" when signed out.
  static const QString& token();
  // Whether requests carry the "token" header; not whether anyone is signed in.
  static bool hasToken() { return !token().isEmpty(); }
  // Stores the token in protected form under "user_token", then keeps it in memory.
  static QCoro::Task<> setToken(QString token);

  // Restores token and profile from the preferences and schedules the profile refresh;
  // the repositories read it as their SignedInUser from now on.
  void onInit();

  // An empty profile (every field absent) while signed out.
  const QvUser& profile() const { return profile_; }
  // Whether someone is signed in, the one answer every page reads: true once a profile has
  // been restored or saved; false at start and after sign-out. (A token without a profile
  // still goes out with requests, see hasToken, but signs nobody in.)
  platform::ObservableBool& rxIsLogin() { return rxIsLogin_; }
  bool isLogin() const override { return rxIsLogin_.value(); }
  std::optional<QString> userId() const override { return profile_.userId; }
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
  // Refreshes the profile `delayMs` from now; of several requests within the wait only
  // the last one runs.
  void requestProfileRefresh(qint64 delayMs);
  // Removes the stored token and profile, then forgets them and the loaded shelf ids.
  QCoro::Task<> onLogout();
  // Signs out and asks the service to delete the account. The request still carries the
  // token: sign-out forgets it only after both stored keys are gone. Throws as the request does.
  QCoro::Task<ResponseInfo> deleteAccount();

 signals:
  void profileChanged(const QvUser& profile);

 private:
  void setProfile(QvUser user, bool isLogin);
  // Requests name the signed-in user in their device header: it follows every
  // sign-in, sign-out and restore, so a signed-out header keeps no token.
  void syncDeviceHeader(bool signedIn) const;

  QvUser profile_;
  platform::ObservableBool rxIsLogin_{false};
};
