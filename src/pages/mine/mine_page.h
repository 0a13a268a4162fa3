#pragma once
// The mine tab: the profile header with an editable nickname, and as the server's
// page configuration allows, the recharge button, the balance card, the
// membership cards and the menu. The shell hands it the unread count of its tab
// (none when the paid parts are off).

#include "data/entities/page_config.h"
#include "platform/observable.h"

#include <QPointer>
#include <QWidget>

class ApplicationController;
class Avatar;
class CanEditedText;
class ConfigService;
class DesktopCarousel;
class MineController;
class PurchaseService;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RefreshIndicator;
class UserMenu;
class UserService;
namespace platform {
class SingleChildScrollView;
}

class MinePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 270;

  // `shell` goes to the menu's settings page; it may be null.
  MinePage(MineController& controller, UserService& userService, PurchaseService& purchaseService,
           ConfigService& configService, ApplicationController* shell, MyPageConfig myPageConfig,
           platform::ObservableInt* unread, QWidget* parent = nullptr);

  const MyPageConfig& myPageConfig() const { return myPageConfig_; }
  platform::ObservableInt* unread() const { return unread_; }
  // Only an explicit 0 turns a flag off.
  static bool ifPaidOf(const MyPageConfig& config) { return config.ifPaid != 0; }
  static bool showDownloadOf(const MyPageConfig& config) { return config.showDownload != 0; }
  bool ifPaid() const { return ifPaid_; }
  bool showDownload() const { return showDownload_; }
  // The pull-down: a profile refresh when the paid parts are on.
  void pullDown();
  RefreshIndicator* indicator() const { return indicator_; }
  platform::SingleChildScrollView* scrollView() const { return scroll_; }

  UserMenu* menu() const { return menu_; }
  QPushButton* rechargeButton() const { return recharge_; }
  QWidget* balanceCard() const { return balanceCard_; }
  QLabel* balanceLabel() const { return balance_; }
  QLabel* gradeLabel() const { return grade_; }
  QLabel* expiryLabel() const { return expiry_; }
  QLabel* accountLabel() const { return account_; }
  QToolButton* copyButton() const { return copy_; }
  QToolButton* messageButton() const { return message_; }
  CanEditedText* nickname() const { return nickname_; }
  Avatar* avatar() const { return avatar_; }
  DesktopCarousel* carousel() const { return carousel_; }

 private:
  void resetNickname();
  void build();
  void showProfile();
  void showCards();
  void copyAccount();

  UserService& userService_;
  PurchaseService& purchaseService_;
  ConfigService& configService_;
  QPointer<ApplicationController> shell_;
  MyPageConfig myPageConfig_;
  QPointer<platform::ObservableInt> unread_;
  MineController* controller_;
  RefreshIndicator* indicator_ = nullptr;
  platform::SingleChildScrollView* scroll_ = nullptr;
  bool ifPaid_ = true;
  bool showDownload_ = true;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  Avatar* avatar_ = nullptr;
  QWidget* nicknameSlot_ = nullptr;
  CanEditedText* nickname_ = nullptr;
  QString shownNickname_;
  QLabel* account_ = nullptr;
  QToolButton* copy_ = nullptr;
  QToolButton* message_ = nullptr;
  QPushButton* recharge_ = nullptr;
  QWidget* balanceCard_ = nullptr;
  QLabel* balance_ = nullptr;
  QLabel* grade_ = nullptr;
  QLabel* expiry_ = nullptr;
  QWidget* cardsSlot_ = nullptr;
  DesktopCarousel* carousel_ = nullptr;
  UserMenu* menu_ = nullptr;
};
