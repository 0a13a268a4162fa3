#pragma once
// The confirmation dialog: an iOS-style alert card over a dimmed window,
// shown as a modal layer inside the window, answering "确认" or "取消".

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

class MyCupertinoDialog : public QWidget {
  Q_OBJECT
 public:
  // Takes `content` into its card.
  MyCupertinoDialog(const QString& title, QWidget* content, QWidget* parent = nullptr);

  QWidget* card() const { return card_; }
  QAbstractButton* cancelButton() const { return cancel_; }
  QAbstractButton* confirmButton() const { return confirm_; }
  // Asked when "确认" is pressed: false keeps the dialog open.
  std::function<bool()> confirmCheck;

 signals:
  // Once: true for "确认", false for "取消" or Escape. The dialog then closes itself.
  void answered(bool confirmed);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish(bool confirmed);

  QWidget* card_;
  QAbstractButton* cancel_;
  QAbstractButton* confirm_;
  bool finished_ = false;
};

// Shows the dialog over the window of `context` and answers whether the user
// confirmed. Closing the window, or a window-less context, answers false.
QCoro::Task<bool> showMyCupertinoDialog(QWidget* context, QString title, QWidget* content,
                                        std::function<bool()> confirmCheck = {});
// The same for a dialog made by the caller (its actions named otherwise, say), over its parent's window.
QCoro::Task<bool> showMyCupertinoDialog(MyCupertinoDialog* dialog);
