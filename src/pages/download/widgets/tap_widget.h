#pragma once
// A widget that answers a tap (a press and release inside it) with its action.

#include <QWidget>

#include <functional>

class TapWidget : public QWidget {
 public:
  explicit TapWidget(std::function<void()> tap, QWidget* parent = nullptr) : QWidget(parent), tap_(std::move(tap)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> tap_;
};
