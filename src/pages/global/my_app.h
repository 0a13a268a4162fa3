#pragma once
// The root view: the one main window of the run, holding the root navigator with
// the route table and its observer, opened on the tab shell.

#include <QWidget>

namespace platform {
class Navigator;
}

class MyApp : public QWidget {
 public:
  static constexpr char kTitle[] = "Orvelle漫画";

  explicit MyApp(QWidget* parent = nullptr);
  ~MyApp() override;

  platform::Navigator* navigator() const { return navigator_; }
  // Shows the window in front, restored if it was minimised: another launch
  // handed this run its files.
  void bringToFront();

 private:
  platform::Navigator* navigator_;
};
