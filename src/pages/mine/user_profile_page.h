#pragma once
// "个人资料": the face, the nickname, the account id and the phone number, read
// once when the page is made.

#include <QWidget>

class UserService;

class UserProfilePage : public QWidget {
  Q_OBJECT
 public:
  explicit UserProfilePage(const UserService& userService, QWidget* parent = nullptr);
};
