// The store: spending coins (chapters, ranges, whole books, membership), the
// recharge page's data, recharge orders and their outcome, membership offers,
// consumption records, and the checkout pages of the web host.

#include "api.h"
#include "build_settings.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"

#include <algorithm>
#include <cctype>

namespace sample {
namespace {

using api::json;

// A purchase that is turned down still travels in an ok reply; the result "2" and the message tell
// the client about it. api::fail is kept for requests that name something unknown or malformed.
json paymentData(const BuyResult& r) { return {{"result", r.bought ? "0" : "2"}, {"msg", r.msg}}; }

// "1" one chapter, "4" a range of chapters by position [first, past the last),
// "2" the whole book, "3" membership, "5" chosen chapters.
void payment(const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
  // The fields of every type are read before valid() is asked, so the check comes ahead of any
  // purchase. The branches then either answer at once or gather chapters for the shared purchase
  // at the end.
  api::Fields f(req);
  const std::string type = f.text("type").value_or("");
  const auto bookId = f.text("bookId"), itemId = f.text("itemId");
  const auto positions = f.integers("positions");
  const auto itemIds = f.texts("itemIds");
  if (!f.valid()) return api::fail(res, api::kBadParameter);
  // Membership comes before the book lookup because it needs no book; the other types are refused
  // without one.
  if (type == "3") {
    // A missing itemId is an empty optional, which equals no option id, so it ends in the refusal
    // below.
    for (const VipOption& o : d.vipOptions)
      if (itemId == o.id) return api::ok(res, paymentData(d.buyMembership(user, o)));
    return api::fail(res, api::kRefused, "套餐不存在");
  }
  const Book* book = bookId ? d.book(*bookId) : nullptr;
  if (!book) return api::fail(res, api::kRefused, "书籍不存在");
  std::vector<const Chapter*> chapters;
  if (type == "1") {
    const Chapter* c = itemId ? book->chapter(*itemId) : nullptr;
    if (!c) return api::fail(res, api::kRefused, "章节不存在");
    chapters.push_back(c);
  } else if (type == "4") {
    // The size is tested first, since the later tests index both positions. Together they keep 0
    // <= first < last <= number of chapters, which makes the cast and the indexing below valid. In
    // a book of 5 chapters, 2 and 5 buy the chapters at indexes 2, 3 and 4, while 3 and 3 is
    // refused as an empty range.
    if (positions.size() != 2 || positions[0] < 0 || positions[0] >= positions[1] ||
        positions[1] > static_cast<int64_t>(book->chapters.size()))
      return api::fail(res, api::kBadParameter);
    for (int64_t i = positions[0]; i < positions[1]; ++i) chapters.push_back(&book->chapters[static_cast<size_t>(i)]);
  } else if (type == "5") {
    // One unknown id refuses the whole request. Nothing has been bought at that point, because the
    // purchase waits until the list is complete.
    for (const std::string& id : itemIds) {
      const Chapter* c = book->chapter(id);
      if (!c) return api::fail(res, api::kRefused, "章节不存在");
      chapters.push_back(c);
    }
    if (chapters.empty()) return api::fail(res, api::kBadParameter);
  } else if (type == "2") {
    return api::ok(res, paymentData(d.buyBook(user, *book)));
  } else {
    return api::fail(res, api::kBadParameter);
  }
  // Types "1", "4" and "5" meet here with at least one chapter in the list. The type goes along
  // with the purchase; itemId may be missing for "4" and "5" and is then passed as empty text.
  api::ok(res, paymentData(d.buyChapters(user, *book, chapters, type, itemId.value_or(""))));
}

// The pointer leads to the stored order itself, so the state and query count changed through it
// stay in the catalogue. Null when no order has the id.
PayOrder* payOrderOf(CatalogueData& d, const std::string& orderId) {
  for (PayOrder& o : d.payOrders)
    if (o.orderId == orderId) return &o;
  return nullptr;
}

const RechargeOption* option(const CatalogueData& d, const std::string& id) {
  for (const RechargeOption& o : d.rechargeOptions)
    if (o.id == id) return &o;
  return nullptr;
}

// Moves an order out of Pending once and for all, and is the place where coins for a recharge are
// credited. Both queryPayResult and the checkout pages end here, and may do so for the same order.
// The first line makes that harmless: if /pay/checkout has credited 100 coins, opening /pay/return
// or asking for the result finds the order Paid and adds nothing. Keep that test ahead of any
// change to the balance.
void settle(CatalogueData& d, PayOrder& o, bool paid) {
  if (o.state != PayOrder::State::Pending) return;
  o.state = paid ? PayOrder::State::Paid : PayOrder::State::Failed;
  User* user = d.userById(o.userId);
  // The order holds ids, not pointers, so the user and the option are looked up now, and either
  // may be null.
  const RechargeOption* bought = option(d, o.optionId);
  if (paid && user && bought) user->balance += bought->coins;
}

// The channel's payment parameters: every value text.
json payInfo(const SampleService& service, const PayOrder& o) {
  // The paths below are joined on without a slash of their own, so this root has to end in one.
  const std::string web = service.root("web");
  if (o.payType == "WX")
    return {{"appid", std::string(build_settings::kWechatAppId)},
            {"partnerId", "1900000109"},
            {"prepayid", "wx" + o.orderId},
            {"package", "Sign=WXPay"},
            {"noncestr", "n" + o.orderId},
            {"timestamp", "1716000000"},
            {"sign", "sign-" + o.orderId}};
  if (o.payType == "ALIPAY") return {{"receipt", "receipt-" + o.orderId}};
  if (o.payType == "PAYPAL")
    return {{"approvalUrl", web + "pay/approve?orderId=" + o.orderId},
            {"outerPayTradeId", "PP-" + o.orderId},
            {"returnUrl", web + "pay/return?orderId=" + o.orderId}};
  // Any other pay type is sent to the web checkout page. Its address carries the order id, by
  // which installCheckoutRoutes finds the order again.
  return {{"redirectUrl", web + "pay/checkout?orderId=" + o.orderId},
          {"returnUrl", web + "pay/return?orderId=" + o.orderId}};
}

}  // namespace

void installStoreRoutes(SampleService& service) {
  // payment can be passed by name because it needs nothing from the service; handlers that build
  // addresses capture it instead.
  api::onSignedIn(service, "POST", "/portal/payment", payment);

  api::onSignedIn(
      service, "POST", "/portal/queryTopUpInfo",
      [&service](const httplib::Request&, httplib::Response& res, CatalogueData& d, User& user) {
        json options = json::array(), channels = json::array();
        for (const RechargeOption& o : d.rechargeOptions)
          options.push_back({{"id", o.id},
                             {"amount", o.amount},
                             {"tips", o.tips},
                             {"saleTips", o.saleTips},
                             {"recommend", o.recommend},
                             {"productId", o.productId}});
        for (const RechargeChannel& c : d.rechargeChannels)
          channels.push_back(
              {{"name", c.name}, {"sort", c.sort}, {"type", c.type}, {"ish5", c.ish5}, {"aggrPayType", c.aggrPayType}});
        json data;
        data["portrait"] = api::staticUrl(service, user.portraitUrl);
        data["phoneNo"] = user.mobile;
        // The balance goes out as text, as do the prices in queryOrderPage.
        data["balance"] = std::to_string(user.balance);
        data["options"] = options;
        data["channels"] = channels;
        api::ok(res, data);
      });

  api::onSignedIn(
      service, "POST", "/portal/preparePay",
      [&service](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
        api::Fields f(req);
        const auto id = f.text("id"), payType = f.text("payType"), aggr = f.text("aggrPayType");
        if (!f.valid() || !id || !payType || !aggr) return api::fail(res, api::kBadParameter);
        // Type and aggrPayType must match on the same channel; a type from one channel with the
        // aggrPayType of another is refused. This and the option are checked before the order is
        // made, so a refused request uses up no id and stores no order.
        const bool channel =
            std::any_of(d.rechargeChannels.begin(), d.rechargeChannels.end(),
                        [&](const RechargeChannel& c) { return c.type == *payType && c.aggrPayType == *aggr; });
        if (!option(d, *id) || !channel) return api::fail(res, api::kBadParameter);
        PayOrder o;
        o.orderId = "PO" + std::to_string(d.nextId());
        o.userId = user.userId;
        o.optionId = *id;
        o.payType = *payType;
        o.aggrPayType = *aggr;
        // The catalogue gets a copy. The local order serves just to fill the reply, and a change
        // made to it after this line would not be stored.
        d.payOrders.push_back(o);
        json data;
        data["orderId"] = o.orderId;
        // orderInfo is sent for every pay type, empty unless it is ALIPAY, so the reply keeps one
        // shape. The details of the other channels travel in payInfo.
        data["alipayPayInfo"] = {{"orderInfo", o.payType == "ALIPAY" ? "app_id=sample&out_trade_no=" + o.orderId : ""}};
        data["payInfo"] = payInfo(service, o);
        api::ok(res, data);
      });

  // "0" paid, "2" failed, "4" not settled yet: the first question of an order is
  // answered "4", the second settles it as paid (as does opening its checkout page).
  api::onSignedIn(service, "POST", "/portal/queryPayResult",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto orderId = f.text("payOrderId");
                    f.expectTexts({"payType", "receipt", "aggrPayType"});
                    if (!f.valid() || !orderId) return api::fail(res, api::kBadParameter);
                    PayOrder* o = payOrderOf(d, *orderId);
                    // Another user's order gets the same answer as one that does not exist, so the
                    // reply does not reveal that the id is taken.
                    if (!o || o->userId != user.userId) return api::ok(res, {{"result", "2"}, {"msg", "订单不存在"}});
                    // The count rises only while the order is pending, because && stops before the
                    // increment otherwise. Settling comes before the switch, so the very request
                    // that settles the order already reports it as paid.
                    if (o->state == PayOrder::State::Pending && ++o->queries >= 2) settle(d, *o, true);
                    switch (o->state) {
                      case PayOrder::State::Paid:
                        return api::ok(res, {{"result", "0"}, {"msg", "支付成功"}});
                      case PayOrder::State::Failed:
                        return api::ok(res, {{"result", "2"}, {"msg", "支付失败"}});
                      // Leaves the switch for the "4" reply below. With no default case, a
                      // compiler can warn when a new state is not handled here.
                      case PayOrder::State::Pending:
                        break;
                    }
                    api::ok(res, {{"result", "4"}, {"msg", "支付处理中"}});
                  });

  // Registered with onApi, so the handler gets no user and the offers are the same for everyone.
  // The list is filled inside the catalogue callback; the reply can follow outside it because the
  // JSON holds its own copies.
  service.onApi("POST", "/portal/queryVipBuy", [&service](const httplib::Request&, httplib::Response& res) {
    json options = json::array();
    service.catalogue().with([&](CatalogueData& d) {
      for (const VipOption& o : d.vipOptions)
        options.push_back({{"id", o.id},
                           {"title", o.title},
                           {"duration", o.duration},
                           {"amount", o.amount},
                           {"saveTips", o.saveTips},
                           {"saleTips", o.saleTips},
                           {"recommend", o.recommend},
                           {"depictDiamond", o.depictDiamond},
                           {"depictPrivilege", o.depictPrivilege}});
    });
    api::ok(res, {{"iosAudit", false}, {"options", options}});
  });

  // Ten records a page, newest first; the page number and counts are texts, the
  // pictures whole addresses as a real server sends them.
  api::onSignedIn(service, "POST", "/portal/queryOrderPage",
                  [&service](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    // A missing page number means the first page.
                    const std::string pageText = f.text("pageNum").value_or("1");
                    f.expectTexts({"type"});
                    // At most five digits get through, so std::stoi below can neither throw on
                    // stray characters nor overflow. The unsigned char matters too: std::isdigit
                    // is undefined for negative values, which bytes of UTF-8 text can be as plain
                    // char.
                    const bool digits =
                        !pageText.empty() && pageText.size() < 6 &&
                        std::all_of(pageText.begin(), pageText.end(), [](unsigned char c) { return std::isdigit(c); });
                    // The digits test must stand before std::stoi, which relies on it. "0" passes
                    // as digits and is refused here, since pages count from 1.
                    if (!f.valid() || !digits || std::stoi(pageText) < 1) return api::fail(res, api::kBadParameter);
                    std::vector<const Purchase*> mine;
                    // Walking backwards puts the purchases added last first. The user's records
                    // are picked out before paging, so pages and total count this user's purchases
                    // alone.
                    for (auto it = d.purchases.rbegin(); it != d.purchases.rend(); ++it)
                      if (it->userId == user.userId) mine.push_back(&*it);
                    const api::Paging paging{std::stoi(pageText), 10};
                    json list = json::array();
                    for (const Purchase* p : api::pageOf(mine, paging))
                      list.push_back({{"orderId", p->orderId},
                                      {"orderTime", p->orderTime},
                                      {"type", p->type},
                                      {"itemId", p->itemId},
                                      {"bookId", p->bookId},
                                      {"title", p->title},
                                      {"imageUrl", api::staticUrl(service, p->imageUrl)},
                                      {"price", std::to_string(p->price)},
                                      {"vipBuy", p->vipBuy ? "1" : "0"}});
                    // Rounds up: 20 records make 2 pages, 21 make 3, and none still make 1. The 9
                    // and 10 belong to the page size given to paging above and must change with
                    // it.
                    const size_t pages = std::max<size_t>(1, (mine.size() + 9) / 10);
                    // The page number goes back exactly as it was sent, so "02" is answered with
                    // "02".
                    api::ok(res, {{"pageNo", pageText}, {"totalPage", std::to_string(pages)}, {"list", list}});
                  });
}

// The pages that the browser opens for PayPal and the web checkout; opening
// one settles its order.
void installCheckoutRoutes(SampleService& service) {
  // The flag tells how opening the page settles a pending order: true as paid, false as failed,
  // which is what cancelling amounts to.
  const std::pair<const char*, bool> pages[] = {
      {"/pay/checkout", true}, {"/pay/approve", true}, {"/pay/return", true}, {"/pay/cancel", false}};
  for (const auto& [path, paid] : pages) {
    // paid is captured by value because the array is gone by the time a request arrives; the
    // service is held by reference and must outlive the route.
    service.onWeb("GET", path, [&service, paid](const httplib::Request& req, httplib::Response& res) {
      // The callback hands back just whether the order exists, so no pointer into the catalogue
      // leaves it; the page is written afterwards.
      const bool found = service.catalogue().with([&](CatalogueData& d) {
        PayOrder* o = payOrderOf(d, req.get_param_value("orderId"));
        if (o) settle(d, *o, paid);
        return o != nullptr;
      });
      res.status = found ? 200 : 404;
      res.set_content(std::string("<!doctype html><html><head><meta charset=\"utf-8\"></head><body><h1>") +
                          (!found ? "订单不存在"
                           : paid ? "支付完成，请回到Orvelle"
                                  : "支付已取消") +
                          "</h1></body></html>",
                      "text/html; charset=utf-8");
    });
  }
}

}  // namespace sample
