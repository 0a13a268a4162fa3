#pragma once
// "充值": the coin offers, the payment methods usable on this machine and the pay
// button. Its one entry is goMe. A payment's polling outlives the page.

#include "pages/payment/recharge_model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QGridLayout;
class UserService;

class RechargeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit RechargeWidget(UserService& userService, QWidget* parent = nullptr);

  // Pushes a new recharge page on the navigator of `context`; the caller does not wait.
  static void goMe(QWidget* context);

  const RechargeModel& model() const { return model_; }
  bool isPaying() const { return paying_; }
  bool isOverlayShown() const;
  QPushButton* payButton() const { return pay_; }
  QToolButton* methodToggle() const { return toggle_; }
  QLabel* emptyLabel() const { return empty_; }
  QLabel* balanceLabel() const { return balance_; }
  // The row of a method, for taps.
  QWidget* methodRow(const QString& type) const;

  void selectOption(const QString& id);
  void selectMethod(const PaymentMethod& method);
  QCoro::Task<> pay();
  // Finished loading (offers or not).
  bool isLoaded() const { return model_.loaded || loadFailed_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> load();
  void redraw();
  void rebuildOptions();
  void rebuildMethods();

  UserService& userService_;
  RechargeModel model_;
  bool paying_ = false;
  bool methodsOpen_ = false;
  bool loadFailed_ = false;
  QLabel* balance_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  QWidget* methodsPanel_;
  QVBoxLayout* methodsLayout_;
  QToolButton* toggle_;
  QPushButton* pay_;
  QToolButton* help_;
  QLabel* empty_;
  QWidget* overlay_;
  QLabel* overlayIcon_;
  QList<QWidget*> cards_;
  QList<QWidget*> rows_;
};
