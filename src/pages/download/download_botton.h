#pragma once
// The bottom bar of "/download": the selection with its estimate and the free
// space, the price of the selected locked chapters and the balance, "全选" /
// "取消", and the one action that fits: download, sign in, recharge, or buy by
// chapter or by book.

#include "pages/download/download_bar_rules.h"
#include "platform/observable.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class DownloadController;
class PurchaseService;
class QLabel;
class UserService;
class QPushButton;

class DownloadBotton : public QWidget {
  Q_OBJECT

 public:
  using Kind = DownloadBarRules::Kind;

  DownloadBotton(DownloadController* controller, UserService& users, PurchaseService& purchases,
                 platform::ObservableBool* shake, std::function<void()> selectAll, std::function<void()> cancelAll,
                 QWidget* parent = nullptr);

  // New inputs from the page at each of its builds.
  void setInputs(bool selectAllOffered, int count, const QString& estimate);

  // Has the controller pay, then shows the outcome.
  QCoro::Task<> pay(PaymentType type, QStringList chapterIds);

  qint64 price() const { return price_; }
  int lockedCount() const { return locked_; }
  Kind kind() const { return kind_; }
  QPushButton* leftAction() const { return left_; }
  QPushButton* rightAction() const { return right_; }
  QString priceLine() const;
  QString balanceLine() const;
  QString selectionLine() const;

 private:
  void onProfile();
  void refresh();
  // The locked count and the action by the rules, and the price and kind where they worked one out.
  void updateOffer();
  void onRight();
  QCoro::Task<> confirmAndPay(PaymentType type, QStringList ids);

  QPointer<DownloadController> controller_;
  UserService& users_;
  PurchaseService& purchases_;
  platform::ObservableBool* shake_;
  std::function<void()> selectAll_;
  std::function<void()> cancelAll_;

  bool selectAllOffered_ = true;
  int count_ = 0;
  QString estimate_;
  int locked_ = 0;
  qint64 price_ = 0;
  Kind kind_ = Kind::none;
  bool signedIn_ = false;
  qint64 balance_ = 0;
  DownloadBarRules::Action action_ = DownloadBarRules::Action::download;

  QLabel* selection_;
  QLabel* space_;
  QLabel* priceLabel_;
  QLabel* balanceLabel_;
  QPushButton* left_;
  QPushButton* right_;
};
