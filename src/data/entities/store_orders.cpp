/*
 * Builds the request for a page of consumption records and decodes the answer.
 * QueryOrderPageResponse reads its page numbers and then its list of OrderItemVO records. Numbers
 * such as the price and the page count stay as the server's text, so code that calculates with
 * them has to convert them first.
 */
#include "data/entities/store_orders.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

// The type key is written as an explicit null rather than left out, so the request has the same
// two keys each time.
wire::Json QueryOrderPageRequest::toJson() const { return wire::Writer().text("pageNum", pageNum).null("type").take(); }

// A null record fails instead of becoming an item with empty fields. The keys match those in
// toJson, so a written item can be read back.
wire::Decoded<OrderItemVO> OrderItemVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  OrderItemVO item;
  reader.text("orderId", item.orderId);
  reader.text("orderTime", item.orderTime);
  reader.text("type", item.type);
  reader.text("itemId", item.itemId);
  reader.text("bookId", item.bookId);
  reader.text("title", item.title);
  reader.text("imageUrl", item.imageUrl);
  reader.text("price", item.price);
  reader.text("vipBuy", item.vipBuy);
  return reader.finish(std::move(item));
}

wire::Decoded<QList<OrderItemVO>> OrderItemVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<OrderItemVO>(list);
}

wire::Json OrderItemVO::toJson() const {
  return wire::Writer()
      .text("orderId", orderId)
      .text("orderTime", orderTime)
      .text("type", type)
      .text("itemId", itemId)
      .text("bookId", bookId)
      .text("title", title)
      .text("imageUrl", imageUrl)
      .text("price", price)
      .text("vipBuy", vipBuy)
      .take();
}

QString OrderItemVO::toString() const {
  return "OrderItemVO[orderId=" + wire::show(orderId) + ", orderTime=" + wire::show(orderTime) +
         ", type=" + wire::show(type) + ", itemId=" + wire::show(itemId) + ", bookId=" + wire::show(bookId) +
         ", title=" + wire::show(title) + ", imageUrl=" + wire::show(imageUrl) + ", price=" + wire::show(price) +
         ", vipBuy=" + wire::show(vipBuy) + ", ]";
}

// Unlike the page configuration, a null page is an error here, which keeps a missing answer apart
// from a page with an empty list.
wire::Decoded<QueryOrderPageResponse> QueryOrderPageResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  QueryOrderPageResponse page;
  reader.text("pageNo", page.pageNo);
  reader.text("totalPage", page.totalPage);
  reader.list("list", page.list);
  return reader.finish(std::move(page));
}

QString QueryOrderPageResponse::toString() const {
  return "QueryOrderPageResponse[pageNo=" + wire::show(pageNo) + ", totalPage=" + wire::show(totalPage) +
         ", list=" + wire::show(list) + ", ]";
}
