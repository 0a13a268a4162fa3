/*
 * Carries a coin purchase from the offers to the outcome: queryTopUpInfo lists what can be bought,
 * preparePay creates the order, and queryPayResult asks how a given order ended. Only the offers
 * go through the response cache; the two order calls always go to the network layer. No order
 * state is kept here, so the caller carries the order id and receipt from one step to the next.
 */
#include "data/repositories/recharge.h"

#include "data/net/http_util.h"
#include "data/repositories/device_header.h"
#include "data/service/api/proxy_interface_service.h"

namespace {
const QString kQueryTopUpInfo = QStringLiteral("portal/queryTopUpInfo");
const QString kPreparePay = QStringLiteral("portal/preparePay");
const QString kQueryPayResult = QStringLiteral("portal/queryPayResult");
}  // namespace

QCoro::Task<QueryTopUpInfoResponse> Recharge::queryTopUpInfo() {
  const ResponseInfo info = co_await ProxyInterfaceService::online(kQueryTopUpInfo, std::nullopt,
                                                                   QStringLiteral("post"), {}, deviceHeader::options());
  co_return answer::record<QueryTopUpInfoResponse>(info, kQueryTopUpInfo);
}

QCoro::Task<TypedResponseInfo<PreparePayResponse>> Recharge::preparePay(QString aggrPayType, QString id,
                                                                        QString payType) {
  // The arguments are all QString and the two order calls take them in different orders, so a swap
  // would compile; naming the fields keeps each value in its place.
  const PreparePayRequest request{.id = id, .payType = payType, .aggrPayType = aggrPayType};
  HttpOptions options;
  options.sendTimeout = std::chrono::milliseconds(kPreparePaySendTimeoutMs);
  options.receiveTimeout = std::chrono::milliseconds(kPreparePayReceiveTimeoutMs);
  const ResponseInfo info = co_await HttpUtil::instance().post(kPreparePay, request.toJson(), options);
  // The data is read as a typed record and joined with the envelope it came from, so the caller
  // can still judge the code.
  co_return answer::typed(info, answer::record<PreparePayResponse>(info, kPreparePay));
}

QCoro::Task<ChargeResultResponse> Recharge::queryPayResult(QString aggrPayType, QString payType, QString payOrderId,
                                                           QString receipt) {
  const ChargeResultRequest request{
      .payOrderId = payOrderId, .payType = payType, .receipt = receipt, .aggrPayType = aggrPayType};
  const ResponseInfo info = co_await HttpUtil::instance().post(kQueryPayResult, request.toJson());
  co_return answer::record<ChargeResultResponse>(info, kQueryPayResult);
}
