#pragma once
// Recharging coins: the recharge page's data, creating an order and asking for
// its outcome.

#include <QMap>

#include "data/entities/wire/record.h"

// One coin package.
struct RechargeOptionVO {
  std::optional<QString> id;  // sent as id of a PreparePayRequest
  std::optional<QString> amount;
  std::optional<QString> tips;
  std::optional<QString> saleTips;
  std::optional<bool> recommend;
  std::optional<QString> productId;

  static wire::Decoded<RechargeOptionVO> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<RechargeOptionVO>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const RechargeOptionVO&, const RechargeOptionVO&) = default;
};

// One payment channel.
struct RechargeChannelVO {
  std::optional<QString> name;
  std::optional<qint64> sort;
  std::optional<QString> type;         // the payment method: "ALIPAY", "WX", "PAYPAL", ...
  bool ish5 = false;                   // a missing key or null reads as false
  std::optional<QString> aggrPayType;  // "DIRECT": the method's own SDK or page

  static wire::Decoded<RechargeChannelVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<RechargeChannelVO>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;

  friend bool operator==(const RechargeChannelVO&, const RechargeChannelVO&) = default;
};

struct QueryTopUpInfoResponse {
  std::optional<QString> portrait;
  std::optional<QString> phoneNo;
  std::optional<QString> balance;  // coins, as text
  QList<RechargeOptionVO> options;
  QList<RechargeChannelVO> channels;

  static wire::Decoded<QueryTopUpInfoResponse> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const QueryTopUpInfoResponse&, const QueryTopUpInfoResponse&) = default;
};

struct PreparePayRequest {
  std::optional<QString> id;       // the RechargeOptionVO id
  std::optional<QString> payType;  // the channel's type
  std::optional<QString> aggrPayType;

  wire::Json toJson() const;  // "id", "payType", "aggrPayType"
  QString toString() const;
};

struct AlipayPayInfoVO {
  std::optional<QString> orderInfo;  // the order string for the Alipay SDK

  static wire::Decoded<AlipayPayInfoVO> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const AlipayPayInfoVO&, const AlipayPayInfoVO&) = default;
};

struct PreparePayResponse {
  std::optional<QString> orderId;  // later sent as payOrderId
  AlipayPayInfoVO alipayPayInfo;
  QMap<QString, QString> payInfo;  // the channel's payment parameters, every value text

  static wire::Decoded<PreparePayResponse> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;                                                  // "orderId", "alipayPayInfo", "payInfo"
  QString toString() const;

  friend bool operator==(const PreparePayResponse&, const PreparePayResponse&) = default;
};

struct ChargeResultRequest {
  std::optional<QString> payOrderId;
  std::optional<QString> payType;
  std::optional<QString> receipt;
  std::optional<QString> aggrPayType;

  wire::Json toJson() const;  // "payOrderId", "payType", "receipt", "aggrPayType"
  QString toString() const;
};

// How a charge stands, as "portal/queryPayResult" answers in "result".
enum class ChargeState {
  paid,         // "0"
  closedBySdk,  // "1": an order the SDK's service closed
  failed,       // "2"
};

struct ChargeResultResponse {
  std::optional<QString> result;  // the wire form of state()
  std::optional<QString> msg;

  static wire::Decoded<ChargeResultResponse> fromJson(const wire::Json& json);  // null gives an empty record
  // None while the charge is not settled, and for a value the client does not know.
  std::optional<ChargeState> state() const;
  wire::Json toJson() const;  // "result", "msg"
  QString toString() const;

  friend bool operator==(const ChargeResultResponse&, const ChargeResultResponse&) = default;
};
