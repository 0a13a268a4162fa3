#pragma once
// The membership offers of the mine tab: a horizontal row of cards, each opening
// a dialog that buys the membership with coins, or sends a user whose balance is
// too low to the recharge page.

#include "common/widgets/my_cupertino_dialog.h"
#include "pages/mine/mine_controller.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <QCoro/QCoroTask>

class MyCupertinoDialog;
class PurchaseService;
class QAbstractButton;
class QLabel;
class UserService;

class CarouselCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 296;
  static constexpr int kHeight = 240;

  CarouselCard(GalleryDemo card, const UserService& userService, PurchaseService& purchaseService,
               QWidget* parent = nullptr);
  const GalleryDemo& card() const { return card_; }
  // Opens the dialog for the balance of this moment; null without a window.
  MyCupertinoDialog* openDialog();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  GalleryDemo card_;
  const UserService& userService_;
  PurchaseService& purchaseService_;
};

// The dialog's content and its buying, for one card.
class MembershipDialog : public QObject {
  Q_OBJECT
 public:
  // Takes over the dialog's confirm button: "充值" for too small a balance, else "确定".
  MembershipDialog(GalleryDemo card, std::optional<qint64> balance, PurchaseService& purchaseService,
                   MyCupertinoDialog* dialog);

  bool notEnough() const { return notEnough_; }
  MyCupertinoDialog* dialog() const { return dialog_; }
  // The dialog's content: privilege, price, and the low-balance line.
  static QWidget* content(const GalleryDemo& card, bool notEnough);
  QCoro::Task<> buy();

 private:
  PurchaseService& purchaseService_;
  GalleryDemo card_;
  bool notEnough_;
  QPointer<MyCupertinoDialog> dialog_;
};

class DesktopCarousel : public QScrollArea {
  Q_OBJECT
 public:
  DesktopCarousel(const QList<GalleryDemo>& cards, const UserService& userService, PurchaseService& purchaseService,
                  QWidget* parent = nullptr);
  QList<CarouselCard*> cards() const;
};
