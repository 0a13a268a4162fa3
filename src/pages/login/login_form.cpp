/*
 * Checks phone number, password and agreement in that order and reports only the first failure, so
 * an empty phone number hides a missing agreement; the nickname is not checked.
 */
#include "pages/login/login_form.h"

#include "common/values/i18n/translation.h"

std::optional<std::pair<QString, QString>> LoginForm::check() {
  const QString title = Translation::tr(QStringLiteral("plsFurnishComplete"));
  // As typed: no trimming.
  if (mobile.isEmpty()) return std::pair(title, Translation::tr(QStringLiteral("loginMobile")));
  if (pwd.isEmpty()) return std::pair(title, Translation::tr(QStringLiteral("loginPwd")));
  if (!agreed) {
    highlight = missingAgreement;
    return std::pair(title, Translation::tr(QStringLiteral("registerNotServiceTerms")));
  }
  return std::nullopt;
}
