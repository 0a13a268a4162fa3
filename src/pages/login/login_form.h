#pragma once
// The sign-in form's state and the checks of its submit, apart from any widget.

#include <QString>

#include <optional>
#include <utility>

struct LoginForm {
  enum Mode { password = 0, sms = 1, registration = 2 };
  enum Highlight { normal = 1, missingAgreement = 2 };

  QString mobile;
  QString pwd;
  QString nickname;
  bool agreed = false;
  int mode = password;
  int highlight = normal;

  // The tip of the first check that fails (title, message); none when the form may
  // be sent. A missing agreement also raises the highlight.
  std::optional<std::pair<QString, QString>> check();
  void switchMode() { mode = mode == registration ? password : registration; }
};
