#pragma once
// The mine tab's controller, registered by the shell's binding and living as long
// as the shell: the profile refresh (debounced with the start-up one) and the
// membership offers, whose cards are held once for the whole run.

#include "data/entities/store_payment.h"
#include "platform/observable.h"

#include <QColor>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

// One membership card, made from one offer.
struct GalleryDemo {
  qint64 amount = 0;  // compared with the balance
  QString id;         // sent as itemId
  QString title;
  bool recommend = false;
  QString duration;
  QString priceText;  // "" without an amount, "免费" for 0, else n + "漫币"
  std::optional<QString> saleTips;
  std::optional<QString> saveTips;
  QColor tint;
  VipBuyOptionVO option;

  friend bool operator==(const GalleryDemo&, const GalleryDemo&) = default;
};

class UserService;

class MineController {
 public:
  // Deep purple 400, orange accent 100, blue 400, light green 400.
  static const std::array<QColor, 4> colors;

  explicit MineController(UserService& userService) : userService_(userService) {}
  virtual ~MineController();

  // The cards of the whole run.
  static platform::Observable<QList<GalleryDemo>>& carouselItems();
  // The cards of one answer: offers without id, title, duration or recommend are
  // left out; recommended ones first, otherwise the server's order; tinted by the
  // offer's place in the server's list.
  static QList<GalleryDemo> cardsOf(const QueryVipBuyRespones& answer);

  // A profile refresh 1 s from now (sharing the start-up refresh's debounce), and
  // the offers while there are no cards yet.
  void refresh();
  // Follows the offers stream from now on, in place of any earlier subscription.
  QCoro::Task<> loadData();
  void onClose();
  // A subscription is still following the stream.
  bool isLoading() const { return loading_ > 0; }

  // Sends a new nickname; stored once the service accepts it while the same user is
  // still signed in. Answers whether it was stored.
  QCoro::Task<bool> changeNickname(QString nickname);

 private:
  UserService& userService_;
  quint64 subscription_ = 0;
  int loading_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
