#pragma once
// The purchase sheet's options and prices, apart from any widget: one chapter, a
// range of chapters, or the whole book of a finished book, and what the balance
// and the member status make of them.

#include "common/utils/pop/bottom_pop_event.h"
#include "data/entities/store_payment.h"

#include <QList>
#include <QString>

#include <optional>

struct GroupEntity {
  enum Value {
    single = int(PaymentType::chapter),
    whole = int(PaymentType::book),
    batch = int(PaymentType::range),
  };

  int value = single;  // also the payment type
  QString title;
  std::optional<qint64> price;
  std::optional<qint64> vipPrice;
  std::optional<QList<qint64>> positions;  // the batch's [first, past the last)

  QString toString() const;
};

class PurchaseOptions {
 public:
  explicit PurchaseOptions(PurchaseResourcesObject object);

  // 1, 4, and 2 only for a finished book ("1").
  static QList<GroupEntity> createGroupEntity(const PurchaseResourcesObject& object);

  const PurchaseResourcesObject& object() const { return object_; }
  const QList<GroupEntity>& groups() const { return groups_; }
  int selected() const { return selected_; }
  void select(int value) { selected_ = value; }

  const GroupEntity* getGroupEntity(int value) const;
  const GroupEntity* selectGroupEntity() const { return getGroupEntity(selected_); }
  // The price in force: the member price for a member.
  std::optional<qint64> selectPrice(bool vip) const;
  bool notEnough(std::optional<qint64> balance, bool vip) const;
  // "支付" may be pressed: enough coins for a price that is there and not 0.
  bool canPay(std::optional<qint64> balance, bool vip) const;

  // Works out the batch option's price and positions from the two field texts
  // (1-based chapter numbers); an invalid range clears its prices.
  void batchNumChange(const QString& startText, const QString& endText);

  PaymentRequest paymentRequest() const;
  // The chapter the sheet was opened for is no longer locked in the book's shared state.
  bool lockedChapterOwned() const;
  // After a bought range its locked chapters are owned, on the book's shared state.
  void markBought();

 private:
  GroupEntity* group(int value);

  PurchaseResourcesObject object_;
  QList<GroupEntity> groups_;
  int selected_ = GroupEntity::single;
};
