#pragma once
// The chapter purchase sheet for a locked chapter: one chapter, a range or the
// whole book, the price and member price, the balance with a way to recharge,
// and the payment in coins. After a purchase it hands over to its opener (the
// readers reload the chapter, the player plays it) and closes.

#include "common/utils/pop/bottom_pop_event.h"
#include "pages/purchase/group_entity.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class CircularProgress;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ConfigService;
class PurchaseService;
class SlidingSheetController;
class UserService;

class PurchaseResourcesWidget : public QWidget {
  Q_OBJECT
 public:
  PurchaseResourcesWidget(UserService& userService, PurchaseService& purchaseService, ConfigService& configService,
                          const BottomPopEvent& event, SlidingSheetController* sheet, std::function<void()> bought,
                          QWidget* parent = nullptr);

  const PurchaseOptions& options() const { return options_; }
  void select(int value);
  QLineEdit* startField() const { return start_; }
  QLineEdit* endField() const { return end_; }
  QPushButton* payButton() const { return pay_; }
  QPushButton* rechargeButton() const { return recharge_; }
  QLabel* balanceLabel() const { return balance_; }
  QLabel* priceLabel() const { return price_; }
  QLabel* vipPriceLabel() const { return vipPrice_; }
  QLabel* notEnoughLabel() const { return notEnough_; }
  // While the book's purchase is under way, from this sheet or another way to pay.
  bool isPaying() const;
  CircularProgress* paySpinner() const { return paySpinner_; }

  // Spends the coins for the selected option.
  QCoro::Task<> pay();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  static constexpr int kSpinnerSide = 18;

  void refresh();
  // After a purchase: the opener takes over, the sheet closes, a bought range loses its locks.
  void handOver(bool markRange);

  UserService& userService_;
  PurchaseService& purchaseService_;
  PurchaseOptions options_;
  QPointer<SlidingSheetController> sheet_;
  std::function<void()> bought_;
  QButtonGroup* radios_;
  QLabel* balance_;
  QPushButton* recharge_;
  QLabel* price_;
  QLabel* vipPrice_;
  QPushButton* pay_;
  QStackedWidget* area_;
  QLineEdit* start_;
  QLineEdit* end_;
  QLabel* notEnough_;
  CircularProgress* paySpinner_;
  bool handedOver_ = false;
};

// The purchase sheet of a page host's sheets (the readers' and the player's).
QWidget* makePurchaseSheet(const BottomPopEvent& event, SlidingSheetController* sheet, std::function<void()> bought,
                           QWidget* parent);
