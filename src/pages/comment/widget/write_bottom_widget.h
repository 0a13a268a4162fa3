#pragma once
// The write bar under a comment list: a rounded field with a pencil reading
// "写条评论", or "登陆后发表评论" when nobody is signed in (decided when made).

#include <QWidget>

#include <functional>

class QLabel;
class UserService;

class WriteBottomWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBottomSpace = 18;  // above the system's bottom bar, which the desktop has not

  // The hint asks to sign in when `user` is signed out as the bar is made.
  WriteBottomWidget(const UserService& user, std::function<void()> onTap, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  QLabel* label_;
};
