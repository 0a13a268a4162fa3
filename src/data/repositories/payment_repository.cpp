#include "data/repositories/payment_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/service/api/proxy_interface_service.h"

namespace {
const QString kPayment = QStringLiteral("portal/payment");
const QString kQueryOrderPage = QStringLiteral("portal/queryOrderPage");
const QString kQueryVipBuy = QStringLiteral("portal/queryVipBuy");

using answer::Data;
}  // namespace

QCoro::Task<PaymentResponse> PaymentRepository::payment(PaymentRequest request) {
  // Coins may be spent by the first sending: the network layer must not send it again.
  std::optional<HttpOptions> once = HttpOptions{.sendOnce = true};
  std::optional<wire::Json> body = request.toJson();
  const ResponseInfo info = co_await HttpUtil::instance().post(kPayment, std::move(body), std::move(once));
  co_return answer::record<PaymentResponse>(info, kPayment, Data::objectRequired);
}

QCoro::Task<QueryOrderPageResponse> PaymentRepository::queryOrderPage(QueryOrderPageRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kQueryOrderPage, request.toJson());
  co_return answer::record<QueryOrderPageResponse>(info, kQueryOrderPage, Data::objectRequired);
}

QCoro::AsyncGenerator<QueryVipBuyRespones> PaymentRepository::queryVipBuy() {
  QCoro::AsyncGenerator<ResponseInfo> answers =
      ProxyInterfaceService::streamOffline(kQueryVipBuy, std::nullopt, QStringLiteral("post"));
  // Advancing the cache's stream after a value was taken is what stores a fresh answer.
  for (auto it = co_await answers.begin(); it != answers.end(); co_await ++it) {
    co_yield answer::record<QueryVipBuyRespones>(*it, kQueryVipBuy, Data::objectRequired);
  }
}
