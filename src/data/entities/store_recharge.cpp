/*
 * Covers a recharge from the offer to the outcome. QueryTopUpInfoResponse carries the amounts on
 * offer and the payment channels, PreparePayRequest asks for an order, PreparePayResponse returns
 * it with the data for paying, and ChargeResultRequest and ChargeResultResponse deal with the
 * result. The records share the wire::Reader and wire::Writer pattern, but they differ in what
 * null means: some decoders fail on it and others give an empty record, so check the mode passed
 * to the reader before relying on either.
 */
#include "data/entities/store_recharge.h"

#include "data/entities/store_result.h"
#include "data/entities/wire/text_codes.h"
#include "data/entities/wire/text_form.h"

// A null option decodes to one with empty fields, unlike a null channel below, which fails. Code
// that shows options therefore has to expect an option without id or amount.
wire::Decoded<RechargeOptionVO> RechargeOptionVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  RechargeOptionVO option;
  reader.text("id", option.id);
  reader.text("amount", option.amount);
  reader.text("tips", option.tips);
  reader.text("saleTips", option.saleTips);
  reader.boolean("recommend", option.recommend);
  reader.text("productId", option.productId);
  return reader.finish(std::move(option));
}

wire::Decoded<QList<RechargeOptionVO>> RechargeOptionVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<RechargeOptionVO>(list);
}

wire::Json RechargeOptionVO::toJson() const {
  return wire::Writer()
      .text("id", id)
      .text("amount", amount)
      .text("tips", tips)
      .text("saleTips", saleTips)
      .boolean("recommend", recommend)
      .text("productId", productId)
      .take();
}

QString RechargeOptionVO::toString() const {
  return "RechargeOptionVO[id=" + wire::show(id) + ", amount=" + wire::show(amount) + ", tips=" + wire::show(tips) +
         ", saleTips=" + wire::show(saleTips) + ", recommend=" + wire::show(recommend) +
         ", productId=" + wire::show(productId) + ", ]";
}

// Uses the Fails mode, so a null channel is an error and does not become a channel without a type.
wire::Decoded<RechargeChannelVO> RechargeChannelVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  RechargeChannelVO channel;
  reader.text("name", channel.name);
  reader.integer("sort", channel.sort);
  reader.text("type", channel.type);
  // Read through flag, whereas recommend above is read through boolean; toJson writes both with
  // boolean.
  reader.flag("ish5", channel.ish5);
  reader.text("aggrPayType", channel.aggrPayType);
  return reader.finish(std::move(channel));
}

wire::Decoded<QList<RechargeChannelVO>> RechargeChannelVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<RechargeChannelVO>(list);
}

wire::Json RechargeChannelVO::toJson() const {
  return wire::Writer()
      .text("name", name)
      .integer("sort", sort)
      .text("type", type)
      .boolean("ish5", ish5)
      .text("aggrPayType", aggrPayType)
      .take();
}

// A null answer gives a record without options or channels, so both lists can be empty after a
// successful decode. The balance is text here, while QvUser holds its balance as an integer.
wire::Decoded<QueryTopUpInfoResponse> QueryTopUpInfoResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  QueryTopUpInfoResponse info;
  reader.text("portrait", info.portrait);
  reader.text("phoneNo", info.phoneNo);
  reader.text("balance", info.balance);
  reader.list("options", info.options);
  reader.list("channels", info.channels);
  return reader.finish(std::move(info));
}

wire::Json QueryTopUpInfoResponse::toJson() const {
  return wire::Writer()
      .text("portrait", portrait)
      .text("phoneNo", phoneNo)
      .text("balance", balance)
      .records("options", options)
      .records("channels", channels)
      .take();
}

// The channels are not part of the text, so an answer without channels prints the same as one that
// has them; toJson writes both lists.
QString QueryTopUpInfoResponse::toString() const {
  return "QueryTopUpInfoResponse[portrait=" + wire::show(portrait) + ", phoneNo=" + wire::show(phoneNo) +
         ", balance=" + wire::show(balance) + ", options=" + wire::show(options) + ", ]";
}

// The key aggrPayType also occurs in RechargeChannelVO and ChargeResultRequest, so renaming it in
// one place would leave the others behind.
wire::Json PreparePayRequest::toJson() const {
  return wire::Writer().text("id", id).text("payType", payType).text("aggrPayType", aggrPayType).take();
}

QString PreparePayRequest::toString() const {
  return "PreparePayRequest[id=" + wire::show(id) + ", payType=" + wire::show(payType) +
         ", aggrPayType=" + wire::show(aggrPayType) + ", ]";
}

wire::Decoded<AlipayPayInfoVO> AlipayPayInfoVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  AlipayPayInfoVO alipay;
  reader.text("orderInfo", alipay.orderInfo);
  return reader.finish(std::move(alipay));
}

wire::Json AlipayPayInfoVO::toJson() const { return wire::Writer().text("orderInfo", orderInfo).take(); }

QString AlipayPayInfoVO::toString() const { return "AlipayPayInfoVO[orderInfo=" + wire::show(orderInfo) + ", ]"; }

// Payment data can arrive in two forms: alipayPayInfo is a nested record with a single text, and
// payInfo is a table of texts whose keys are not fixed here. With a null answer the order has no
// orderId, so success alone does not mean that an order exists.
wire::Decoded<PreparePayResponse> PreparePayResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  PreparePayResponse order;
  reader.text("orderId", order.orderId);
  reader.object("alipayPayInfo", order.alipayPayInfo);
  reader.textTable("payInfo", order.payInfo);
  return reader.finish(std::move(order));
}

wire::Json PreparePayResponse::toJson() const {
  return wire::Writer()
      .text("orderId", orderId)
      .record("alipayPayInfo", alipayPayInfo)
      .textTable("payInfo", payInfo)
      .take();
}

QString PreparePayResponse::toString() const {
  return "PreparePayResponse[orderId=" + wire::show(orderId) + ", alipayPayInfo=" + wire::show(alipayPayInfo) +
         ", payInfo=" + wire::show(payInfo) + ", ]";
}

// payOrderId is the key for the order here, while PreparePayResponse names its own orderId.
wire::Json ChargeResultRequest::toJson() const {
  return wire::Writer()
      .text("payOrderId", payOrderId)
      .text("payType", payType)
      .text("receipt", receipt)
      .text("aggrPayType", aggrPayType)
      .take();
}

QString ChargeResultRequest::toString() const {
  return "ChargeResultRequest[payOrderId=" + wire::show(payOrderId) + ", payType=" + wire::show(payType) +
         ", receipt=" + wire::show(receipt) + ", aggrPayType=" + wire::show(aggrPayType) + ", ]";
}

namespace {

// Maps the result text to a state. The same "1" that means bought in a PaymentResponse means
// closedBySdk here, so the two results must not be read by one rule.
constexpr wire::TextCode<ChargeState> kChargeStates[] = {
    {ChargeState::paid, "0"}, {ChargeState::closedBySdk, "1"}, {ChargeState::failed, "2"}};

}  // namespace

// The state is worked out from result at each call and not stored, so the two cannot drift apart.
// A result of "2" gives failed; a text outside the table, such as "7", gives none, which callers
// must treat as a case of its own.
std::optional<ChargeState> ChargeResultResponse::state() const { return wire::codeOf(kChargeStates, result); }

// Shares its decoder with PaymentResponse but passes EmptyRecord where that one passes Fails. A
// null answer therefore decodes to an empty result, and state() then gives none rather than
// failed.
wire::Decoded<ChargeResultResponse> ChargeResultResponse::fromJson(const wire::Json& json) {
  return decodeStoreResult<ChargeResultResponse>(json, wire::AbsentObject::EmptyRecord);
}

wire::Json ChargeResultResponse::toJson() const { return storeResultJson(result, msg); }

QString ChargeResultResponse::toString() const {
  return "ChargeResultResponse[result=" + wire::show(result) + ", msg=" + wire::show(msg) + ", ]";
}
