#pragma once
// The readers' "点击重试" button: a failed page picture and a failed chapter load
// offer the same button. A press on it is the button's, not a tap on the page.

#include <QPushButton>

class RetryButton : public QPushButton {
  Q_OBJECT

 public:
  explicit RetryButton(QWidget* parent = nullptr);

  // The look of a button inside a reader's page, and its claim on the presses
  // that go down on it; the other buttons inside pages look and press alike.
  static void styleAsPageControl(QPushButton* button);
};
