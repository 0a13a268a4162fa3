#pragma once
// A filled button whose press runs an asynchronous action once: while the action
// runs the label gives way to a spinner and further presses are ignored. The
// button is idle again when the action ends, normally or with an error.

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroTask>

#include <functional>

class CircularProgress;

class PreventDuplicateButton : public QPushButton {
  Q_OBJECT
 public:
  using Action = std::function<QCoro::Task<>()>;
  static constexpr int kRadius = 40;
  static constexpr int kSpinnerSide = 20;

  PreventDuplicateButton(const QString& label, Action action, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  CircularProgress* spinner() const { return spinner_; }
  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  // Runs the action as a press does; ignored while busy.
  QCoro::Task<> press();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setBusy(bool busy);

  QString label_;
  Action action_;
  CircularProgress* spinner_;
  bool busy_ = false;
};
