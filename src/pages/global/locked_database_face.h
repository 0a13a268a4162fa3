#pragma once
// While the start waits for the database that another program holds locked: a
// window of the client's title and size with the loading face, and, when the
// lock stays, the question whether to try again or quit.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class LockedDatabaseFace {
 public:
  static constexpr char kTitle[] = "提示";
  static constexpr char kMessage[] = "本地数据库正被另一个程序占用，请关闭那个程序后重试。";
  static constexpr char kRetry[] = "重试";
  static constexpr char kQuit[] = "退出";

  LockedDatabaseFace() = default;
  ~LockedDatabaseFace();  // closes the window
  LockedDatabaseFace(const LockedDatabaseFace&) = delete;
  LockedDatabaseFace& operator=(const LockedDatabaseFace&) = delete;

  // The wait began: the window shows, once.
  void waiting();
  // Asks over the window (shown now if it was not): true for "重试". Closing the
  // window answers false.
  QCoro::Task<bool> askRetry();

  QWidget* window() const { return window_; }

 private:
  QPointer<QWidget> window_;
};
