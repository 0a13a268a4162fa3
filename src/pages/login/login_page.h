#pragma once
// "/sign_in": signing in with phone number and password, or registering with a
// nickname too. The form finds the route's controller when it is made.

#include "pages/login/login_form.h"

#include <QWidget>

class AgreeProtocol;
class LoginController;
class PreventDuplicateButton;
class QLineEdit;
class QPushButton;
class QToolButton;

// The form on its light-blue page.
class LoginTwoPage : public QWidget {
  Q_OBJECT
 public:
  explicit LoginTwoPage(LoginController& controller, QWidget* parent = nullptr);

  const LoginForm& form() const { return form_; }
  QLineEdit* mobileField() const { return mobile_; }
  QLineEdit* pwdField() const { return pwd_; }
  QLineEdit* nicknameField() const { return nickname_; }
  AgreeProtocol* agreement() const { return agree_; }
  PreventDuplicateButton* submitButton() const { return submit_; }
  QPushButton* modeLink() const { return modeLink_; }
  QToolButton* backButton() const { return back_; }

 private:
  QCoro::Task<> submit();
  void showMode();

  LoginController& controller_;
  LoginForm form_;
  QLineEdit* mobile_;
  QLineEdit* pwd_;
  QLineEdit* nickname_;
  QWidget* nicknameRow_;
  AgreeProtocol* agree_;
  PreventDuplicateButton* submit_;
  QPushButton* modeLink_;
  QToolButton* back_;
};

class LoginPage : public QWidget {
  Q_OBJECT
 public:
  explicit LoginPage(LoginController& controller, QWidget* parent = nullptr);
  LoginTwoPage* form() const { return form_; }

 private:
  LoginTwoPage* form_;
};
