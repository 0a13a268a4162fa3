#pragma once
// The readers' "点击重试" button: a failed page picture and a failed chapter load
// offer the same button. A press on it is the button's, not a tap on the page,
// as it is for every button.

#include <QPushButton>

class RetryButton : public QPushButton {
  Q_OBJECT

 public:
  explicit RetryButton(QWidget* parent = nullptr);

  // The look of a button inside a reader's page; the other buttons inside pages look alike.
  static void styleAsPageControl(QPushButton* button);
};
