#pragma once
// Spending coins on chapters, ranges of chapters, whole books and membership,
// and the membership offers.

#include "data/entities/wire/record.h"

// What a payment buys; "type" carries it as text ("1" ... "5").
enum class PaymentType { chapter = 1, book = 2, membership = 3, range = 4, chosenChapters = 5 };

struct PaymentRequest {
  std::optional<PaymentType> type;
  std::optional<QString> itemId;
  std::optional<QString> bookId;
  std::optional<QStringList> itemIds;
  // A range: the zero-based index of its first chapter and the index just past its last.
  std::optional<QList<qint64>> positions;

  wire::Json toJson() const;  // "type", "bookId", "itemId", "positions", "itemIds"
  QString toString() const;
};

struct PaymentResponse {
  std::optional<QString> result;  // "0", "1" or "3": bought
  std::optional<QString> msg;

  static wire::Decoded<PaymentResponse> fromJson(const wire::Json& json);  // fails on null
  wire::Json toJson() const;                                               // "result", "msg"
  QString toString() const;

  friend bool operator==(const PaymentResponse&, const PaymentResponse&) = default;
};

struct VipBuyOptionVO {
  std::optional<QString> id;  // sent as itemId of a membership payment
  std::optional<QString> title;
  std::optional<QString> duration;
  std::optional<qint64> amount;  // coins
  std::optional<QString> saveTips;
  std::optional<QString> saleTips;
  std::optional<bool> recommend;
  std::optional<QString> depictDiamond;
  std::optional<QString> depictPrivilege;

  static wire::Decoded<VipBuyOptionVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<VipBuyOptionVO>> listFromJson(const wire::Json& list);

  friend bool operator==(const VipBuyOptionVO&, const VipBuyOptionVO&) = default;
};

struct QueryVipBuyRespones {
  QList<VipBuyOptionVO> options;

  static wire::Decoded<QueryVipBuyRespones> fromJson(const wire::Json& json);  // fails on null

  friend bool operator==(const QueryVipBuyRespones&, const QueryVipBuyRespones&) = default;
};
