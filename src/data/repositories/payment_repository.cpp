#include "data/repositories/payment_repository.h"

#include "common/utils/net/http_util.h"
#include "data/repositories/answer.h"

namespace {
const QString kPayment = QStringLiteral("portal/payment");
const QString kQueryOrderPage = QStringLiteral("portal/queryOrderPage");

using answer::Data;
}  // namespace

QCoro::Task<PaymentResponse> PaymentRepository::payment(PaymentRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kPayment, request.toJson());
  co_return answer::record<PaymentResponse>(info, kPayment, Data::objectRequired);
}

QCoro::Task<QueryOrderPageResponse> PaymentRepository::queryOrderPage(QueryOrderPageRequest request) {
  const ResponseInfo info = co_await HttpUtil::instance().post(kQueryOrderPage, request.toJson());
  co_return answer::record<QueryOrderPageResponse>(info, kQueryOrderPage, Data::objectRequired);
}
