#pragma once
// A widget of any kind that tells its owner when a mouse press or the focus reaches
// it, then handles either as that kind does: a range field that picks its option
// when pressed, a search field that brings its suggestions back when focused.

#include <QFocusEvent>
#include <QMouseEvent>

#include <functional>

template <class Base>
class NotifyingWidget : public Base {
 public:
  using Base::Base;

  void onPress(std::function<void()> pressed) { pressed_ = std::move(pressed); }
  void onFocusIn(std::function<void()> focused) { focused_ = std::move(focused); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (pressed_) pressed_();
    Base::mousePressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    if (focused_) focused_();
    Base::focusInEvent(event);
  }

 private:
  std::function<void()> pressed_;
  std::function<void()> focused_;
};
