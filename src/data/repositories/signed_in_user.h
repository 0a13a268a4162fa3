#pragma once
// Who is signed in, as the repositories read it (whose messages, whether the
// service's cards of the shelf can be asked for). The user service answers it.

#include "platform/services.h"

#include <QString>

#include <optional>

class SignedInUser {
 public:
  virtual ~SignedInUser() = default;

  // The one exposed (platform::Services); throws platform::ServiceNotFound when none runs.
  static const SignedInUser& find() { return platform::Services::find<SignedInUser>(); }
  static const SignedInUser* tryFind() { return platform::Services::tryFind<SignedInUser>(); }

  virtual bool isLogin() const = 0;
  // The profile's id; none while signed out.
  virtual std::optional<QString> userId() const = 0;
};
