/*
 * Writes payment requests and decodes their results and the membership offers. The enum type of a
 * request becomes text through wireText, for the JSON and the printed form alike. The result and
 * message pair is handled by the helpers of store_result.h, which the recharge result uses too.
 */
#include "data/entities/store_payment.h"

#include "data/entities/store_result.h"
#include "data/entities/wire/text_form.h"

namespace {
// The text is the enum's number, so range gives "4"; renumbering PaymentType would change what is
// sent. An empty type stays empty.
std::optional<QString> wireText(std::optional<PaymentType> type) {
  if (!type) return std::nullopt;
  return QString::number(static_cast<int>(*type));
}
}  // namespace

// For the first three chapters as a range, positions holds 0 and 3, as the end index is exclusive.
wire::Json PaymentRequest::toJson() const {
  return wire::Writer()
      .text("type", wireText(type))
      .text("bookId", bookId)
      .text("itemId", itemId)
      .integers("positions", positions)
      .texts("itemIds", itemIds)
      .take();
}

// positions is not printed, so two range payments for one book can give the same text.
QString PaymentRequest::toString() const {
  return "PaymentRequest[type=" + wire::show(wireText(type)) + ", bookId=" + wire::show(bookId) +
         ", itemId=" + wire::show(itemId) + ", itemIds=" + wire::show(itemIds) + ", ]";
}

wire::Decoded<PaymentResponse> PaymentResponse::fromJson(const wire::Json& json) {
  return decodeStoreResult<PaymentResponse>(json, wire::AbsentObject::Fails);
}

wire::Json PaymentResponse::toJson() const { return storeResultJson(result, msg); }

QString PaymentResponse::toString() const {
  return "PaymentResponse[result=" + wire::show(result) + ", msg=" + wire::show(msg) + ", ]";
}

wire::Decoded<VipBuyOptionVO> VipBuyOptionVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  VipBuyOptionVO option;
  reader.text("id", option.id);
  reader.text("title", option.title);
  reader.text("duration", option.duration);
  reader.integer("amount", option.amount);
  reader.text("saveTips", option.saveTips);
  reader.text("saleTips", option.saleTips);
  reader.boolean("recommend", option.recommend);
  reader.text("depictDiamond", option.depictDiamond);
  reader.text("depictPrivilege", option.depictPrivilege);
  return reader.finish(std::move(option));
}

wire::Decoded<QList<VipBuyOptionVO>> VipBuyOptionVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<VipBuyOptionVO>(list);
}

wire::Decoded<QueryVipBuyRespones> QueryVipBuyRespones::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  QueryVipBuyRespones offers;
  // Passed over without being stored; only the options reach the record.
  reader.skipBoolean("iosAudit");
  reader.list("options", offers.options);
  return reader.finish(std::move(offers));
}
