#pragma once
// An icon button that starts some work and stays disabled until that work ends,
// with or without an error (the search action).

#include <QToolButton>

#include <QCoro/QCoroTask>

#include <functional>

class FutuerIconButton : public QToolButton {
  Q_OBJECT
 public:
  using Work = std::function<QCoro::Task<>()>;

  explicit FutuerIconButton(Work work, const QString& icon = QStringLiteral("search"), QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }

 private:
  static QCoro::Task<> run(QPointer<FutuerIconButton> self, Work work);
  void setBusy(bool busy);

  Work work_;
  bool busy_ = false;
};
