#pragma once
// The consumption records.

#include "data/entities/wire/record.h"

struct QueryOrderPageRequest {
  std::optional<QString> pageNum;  // the page number as text

  wire::Json toJson() const;  // "pageNum", "type" (always null)
};

// One consumption record; every field is the server's text.
struct OrderItemVO {
  std::optional<QString> orderId;
  std::optional<QString> orderTime;
  std::optional<QString> type;
  std::optional<QString> itemId;
  std::optional<QString> bookId;
  std::optional<QString> title;
  std::optional<QString> imageUrl;
  std::optional<QString> price;  // coins
  std::optional<QString> vipBuy;

  static wire::Decoded<OrderItemVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<OrderItemVO>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const OrderItemVO&, const OrderItemVO&) = default;
};

struct QueryOrderPageResponse {
  std::optional<QString> pageNo;
  std::optional<QString> totalPage;
  QList<OrderItemVO> list;

  static wire::Decoded<QueryOrderPageResponse> fromJson(const wire::Json& json);  // fails on null
  QString toString() const;

  friend bool operator==(const QueryOrderPageResponse&, const QueryOrderPageResponse&) = default;
};
